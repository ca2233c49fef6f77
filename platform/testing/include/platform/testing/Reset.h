// One reset of the whole layer and of the test control's own records, as the
// shared test main makes after every test.
#pragma once

namespace Platform::Test {

void ResetLayer();

}  // namespace Platform::Test
