/*
 * Makes the application window and turns its messages into calls on an owner. WM_NCCREATE stores
 * the object in a process-wide pointer, through which the static window procedure finds it for
 * later messages. From there a message goes through the handler chain, or straight to WindowProc
 * while the chain is empty; Create adds WindowProc to that chain once the window exists.
 * WindowProc passes what it does not finish to DefWindowProcA.
 */
#include "core/Win32Window.h"

#include "core/Debug.h"
#include "core/Environment.h"
#include "core/EventQueue.h"

namespace Ostra {

namespace {
// The window object whose window last received WM_NCCREATE.
Win32Window*& CurrentWindow() {
  static Win32Window* window = nullptr;
  return window;
}
}  // namespace

Win32Window::Win32Window() : module_(GetModuleHandleA(nullptr)), cursor_(LoadCursorA(nullptr, IDC_ARROW)) {
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  env->SetService("SubclassManager", &handlers_);
  env->SetService("Window", this);
}

Win32Window::~Win32Window() {
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  // Another window service made later holds the name: it stays its own.
  if (env->GetService("Window") == static_cast<Vek::IService*>(this)) env->RemoveService("Window");
  // The owner removes the chain's registration; should it not have, the
  // registry must not keep a pointer to the chain that goes now.
  if (env->GetService("SubclassManager") == static_cast<Vek::IService*>(&handlers_))
    env->RemoveService("SubclassManager");
  // A window that outlives the object then gets default handling through StaticWindowProc instead
  // of a call on a destroyed object.
  if (CurrentWindow() == this) CurrentWindow() = nullptr;
}

void Win32Window::Invalidate() { InvalidateRect(window_, nullptr, FALSE); }

bool Win32Window::Create(const tAppWindowCreate& params) {
  DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
  if (!params.FixedFrame) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  // Width and Height are the client area; the call grows the rectangle by the frame, which can
  // make left and top negative, so the outer size is taken as right - left and bottom - top.
  RECT rect{0, 0, params.Width, params.Height};
  AdjustWindowRectEx(&rect, style, FALSE, WS_EX_WINDOWEDGE);

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Win32Window::StaticWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(params.IconId));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "OsFrameAppClass";
  if (RegisterClassA(&wc) == 0) {
    LogToViewer("RegisterClass failed");
    return false;
  }
  // Windows sends WM_CREATE and others before this call returns, while window_ is still unset;
  // WindowProc therefore works with its hwnd argument.
  window_ = CreateWindowExA(0, "OsFrameAppClass", params.Caption, style, 0, 0, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, this);
  if (window_ == nullptr) {
    LogToViewer("CreateWindow failed");
    return false;
  }
  handlers_.AddHandler("OsFrameApp2d", this, &Win32Window::ChainProc);
  return true;
}

LRESULT Win32Window::ChainProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<Win32Window*>(self)->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    CurrentWindow() = static_cast<Win32Window*>(create->lpCreateParams);
  }
  Win32Window* self = CurrentWindow();
  // Messages may come before WM_NCCREATE, such as WM_GETMINMAXINFO; with no object known yet they
  // get default handling.
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (self->handlers_.IsEmpty()) return self->WindowProc(hwnd, message, wParam, lParam);
  return self->handlers_.Dispatch(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      RECT rect{};
      GetWindowRect(hwnd, &rect);
      // Centres the window on the primary screen: 1920 wide with a window of 800 gives x = 560.
      SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      break;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
      if (owner_ != nullptr) owner_->OnSize();
      break;
    case WM_ACTIVATE:
      if (owner_ != nullptr) owner_->SetActive(LOWORD(wParam) != 0);
      break;
    case WM_PAINT:
      if (owner_ != nullptr) owner_->OnPaint();
      // Without this the window stays marked as needing paint and Windows keeps sending WM_PAINT.
      ValidateRect(hwnd, nullptr);
      return 1;
    case WM_CLOSE:
      if (owner_ != nullptr) owner_->RequestExit(0);
      // Returning here keeps DefWindowProcA from destroying the window; the owner decides about
      // the exit.
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT) {
        SetCursor(owner_ == nullptr || owner_->IsCursorVisible() ? cursor_ : nullptr);
        return 1;
      }
      break;
    case WM_GETICON: return 0;
    case WM_KEYDOWN:
      if (owner_ != nullptr) owner_->OnKeyDown(wParam);
      break;
    case WM_CHAR:
      if (owner_ != nullptr) owner_->OnChar(wParam);
      break;
    case WM_SYSCHAR:
      // 13 is the Enter key, so Alt+Enter asks for the switch of window mode.
      if (wParam == 13) EventQueue::Instance()->QueueEvent("App.ToggleWindowMode", 0, 0, 0, 0);
      break;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace Ostra
