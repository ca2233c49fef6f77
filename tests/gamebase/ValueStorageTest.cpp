/*
 * Checks two services that other code finds by name in the environment: one that joins file names
 * to the application's and the user's folder, and one that passes frame events to handlers. The
 * storage answers with plain text pointers, so its tests look at the joined path and at how long a
 * result holds. The frame sends an event at once or queues it until the queue is processed. Its
 * tests use a small receiver that writes down what it gets and can change the handler list in the
 * middle of a send.
 */
#include "gamebase/ValueStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Environment.h"
#include "core/RenderFrame.h"

using Vek::Gamebase::IValueStorage;
using Vek::Gamebase::ValueStorage;

TEST(ValueStorage, FileNamesAreJoinedToTheirFolders) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  // One backslash joins the parts, whatever separators they bring: "C:\Game/" and "\data" still
  // meet in a single one. A ".." in the name takes off the last part of the folder. An empty
  // folder adds no leading separator, and an empty name no trailing one.
  const Case cases[] = {
      {"C:\\Game", "data\\level.xml", "C:\\Game\\data\\level.xml"},
      {"C:\\Game\\", "data\\level.xml", "C:\\Game\\data\\level.xml"},
      {"C:\\Game/", "\\data\\level.xml", "C:\\Game\\data\\level.xml"},
      {"", "data\\level.xml", "data\\level.xml"},
      {"C:\\Game\\sub", "..\\level.xml", "C:\\Game\\level.xml"},
      {"C:\\Game", "", "C:\\Game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    ValueStorage storage;
    storage.SetAppFolder(c.folder);
    storage.SetUserFolder(c.folder);
    EXPECT_STREQ(storage.AppFile(c.name), c.path);
    EXPECT_STREQ(storage.UserFile(c.name), c.path);
  }
  ValueStorage storage;
  EXPECT_STREQ(storage.AppFile(nullptr), "");
}

TEST(ValueStorage, EachOperationHasItsOwnResultText) {
  ValueStorage storage;
  storage.SetAppFolder("C:\\App");
  storage.SetUserFolder("C:\\User");
  IValueStorage& service = storage;
  const char* first = service.AppFile("a.txt");
  const char* user = service.UserFile("u.txt");
  EXPECT_STREQ(first, "C:\\App\\a.txt");
  EXPECT_STREQ(user, "C:\\User\\u.txt");
  // Callers copy a result at once: the next call of the operation replaces it.
  const std::string kept = first;
  EXPECT_STREQ(service.AppFile("b.txt"), "C:\\App\\b.txt");
  EXPECT_EQ(kept, "C:\\App\\a.txt");
  EXPECT_STREQ(user, "C:\\User\\u.txt");

  // The folder is set from the object's own answer, so the setter must cope with an argument that
  // may be its own text.
  storage.SetAppFolder(storage.AppFolder());
  EXPECT_EQ(std::string(storage.AppFolder().CStr()), "C:\\App");
}

TEST(ValueStorage, IsFoundAsAServiceByItsInterface) {
  ValueStorage storage;
  storage.SetAppFolder("C:\\App");
  Vek::IEnvironment* environment = Vek::Service::Environment::Instance();
  environment->SetService("ValueStorage", &storage);
  // The environment hands services out by their general type, so the caller casts to the interface
  // it needs.
  auto* found = dynamic_cast<IValueStorage*>(environment->GetService("ValueStorage"));
  ASSERT_EQ(found, &storage);
  EXPECT_STREQ(found->AppFile("x"), "C:\\App\\x");
  EXPECT_EQ(storage.GetEnvironment(), environment);
  // The storage is a local object and the environment is reached through a shared instance, so the
  // entry is taken out before the storage goes. Removal also clears the storage's link back to the
  // environment.
  environment->RemoveService("ValueStorage");
  EXPECT_EQ(storage.GetEnvironment(), nullptr);
}

namespace {

// A handler that notes the events it gets and can change the frame's list.
class Receiver {
 public:
  Receiver(Vek::RenderFrame& frame, std::vector<std::string>& seen, std::string name)
      : frame_(frame), seen_(seen), name_(std::move(name)) {}

  // Builds a new handler on each call. Removing by such a fresh one works because the frame
  // compares the object and the method, not the handler's identity.
  Vek::RenderFrame::Handler Delegate() { return Vek::RenderFrame::Handler(this, &Receiver::OnFrame); }

  Receiver* addDuringSend = nullptr;
  bool removeSelf = false;
  bool removeAll = false;

 private:
  void OnFrame(const Vek::tRenderFrameEvent& event) {
    seen_.push_back(name_ + ":" + std::to_string(event.type) + "," + std::to_string(event.width) + "," +
                    std::to_string(event.height));
    // These run while the frame is still inside SendEvent, which is what the tests of changes
    // during a send rely on.
    if (addDuringSend != nullptr) frame_.AddHandler(addDuringSend->Delegate());
    if (removeSelf) frame_.RemoveHandler(Delegate());
    if (removeAll) frame_.RemoveAllHandlers();
  }

  Vek::RenderFrame& frame_;
  // Receivers of one test share this list, so it also records the order in which they were called.
  std::vector<std::string>& seen_;
  std::string name_;
};

}  // namespace

TEST(RenderFrame, HandlersGetSentAndQueuedEvents) {
  Vek::RenderFrame frame;
  std::vector<std::string> seen;
  Receiver a(frame, seen, "a");
  frame.AddHandler(a.Delegate());
  // The same handler is added twice, but one event gives one entry, so a repeated add has no
  // effect. A single removal further down is then enough.
  frame.AddHandler(a.Delegate());
  frame.SendEvent({1, 640, 480, 0});
  EXPECT_EQ(seen, std::vector<std::string>{"a:1,640,480"});
  seen.clear();
  frame.QueueEvent({2, 1, 1, 0});
  frame.QueueEvent({3, 2, 2, 0});
  EXPECT_TRUE(seen.empty());
  // Queued events are delivered here in the order they were queued, and the queue is emptied: a
  // second call delivers nothing.
  frame.ProcessQueuedEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"a:2,1,1", "a:3,2,2"}));
  seen.clear();
  frame.ProcessQueuedEvents();
  EXPECT_TRUE(seen.empty());
  frame.RemoveHandler(a.Delegate());
  frame.SendEvent({4, 0, 0, 0});
  EXPECT_TRUE(seen.empty());
}

TEST(RenderFrame, ChangesDuringASendTakeEffectAfterIt) {
  Vek::RenderFrame frame;
  std::vector<std::string> seen;
  Receiver leaving(frame, seen, "leaving");
  Receiver added(frame, seen, "added");
  // During the first event the receiver adds another and removes itself. The newcomer must not see
  // that event, and the second event must reach the newcomer alone.
  leaving.removeSelf = true;
  leaving.addDuringSend = &added;
  frame.AddHandler(leaving.Delegate());
  frame.SendEvent({1, 0, 0, 0});
  EXPECT_EQ(seen, std::vector<std::string>{"leaving:1,0,0"});
  seen.clear();
  frame.SendEvent({2, 0, 0, 0});
  EXPECT_EQ(seen, std::vector<std::string>{"added:2,0,0"});
}

TEST(RenderFrame, RemovingAllDuringASendStopsIt) {
  Vek::RenderFrame frame;
  std::vector<std::string> seen;
  Receiver first(frame, seen, "first");
  Receiver second(frame, seen, "second");
  frame.AddHandler(first.Delegate());
  frame.AddHandler(second.Delegate());
  // A first event finds out which receiver is called first, so the test does not depend on the
  // calling order. The one called first is then told to remove all handlers.
  frame.SendEvent({0, 0, 0, 0});
  ASSERT_EQ(seen.size(), 2u);
  const std::string caller = seen[0].substr(0, seen[0].find(':'));
  (caller == "first" ? first : second).removeAll = true;
  seen.clear();
  frame.SendEvent({1, 0, 0, 0});
  // The other receiver was still due for this event and must not get it. Removing everything acts
  // within the running send, whereas a handler added during one has to wait.
  EXPECT_EQ(seen, std::vector<std::string>{caller + ":1,0,0"});
  seen.clear();
  frame.SendEvent({2, 0, 0, 0});
  EXPECT_TRUE(seen.empty());
}

TEST(RenderFrame, IsAServiceWithDefaultOperations) {
  Vek::RenderFrame frame;
  Vek::IService& service = frame;
  // The frame answers false to both calls, here made through the general service type, so a caller
  // can take that as not handled.
  EXPECT_FALSE(service.ProcessNotification("x", nullptr));
  EXPECT_FALSE(service.NotifyService("GUI", "x"));
  Vek::IEnvironment* environment = Vek::Service::Environment::Instance();
  environment->SetService("WindowFrame", &frame);
  EXPECT_EQ(dynamic_cast<Vek::RenderFrame*>(environment->GetService("WindowFrame")), &frame);
  environment->RemoveService("WindowFrame");
}
