#pragma once
// The page's alert, confirm and prompt as the shell's own dialogs: titled
// "Quillora", with Chinese buttons, modal to the main window. They run
// without a main loop of their own, so a quit can close them and go on.
#include <memory>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace app::shell {

struct ScriptDialogTexts {
  const char* title;
  const char* accept;
  const char* cancel;  // nullptr: the dialog has one button
};

// What the shell's dialog for a script dialog of `kind` (a
// WebKitScriptDialogType) says. The page's leave-page question is the only
// one whose title is not the program's name.
ScriptDialogTexts script_dialog_texts(int kind);

class PageDialogs {
 public:
  // With `driver_answers`, a WebDriver may read and answer the page's
  // dialogs too: the engine's own dialog is made beside the shell's,
  // hidden, and whichever is answered first closes both.
  explicit PageDialogs(bool driver_answers);
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // Shows `dialog` of `view`'s page; the page waits until it is answered.
  void show(WebKitWebView* view, WebKitScriptDialog* dialog);
  // Dismisses every open dialog as its cancel or close button would.
  void close_all();
  std::size_t open_count() const { return open_.size(); }

  struct Open;

 private:
  friend struct Open;
  void forget(Open* open);

  bool driver_answers_;
  std::vector<std::unique_ptr<Open>> open_;
};

}  // namespace app::shell
