#include "shell/page_dialogs.hpp"

#include <algorithm>
#include <cstring>

#include <webkit2/webkit2.h>

namespace app::shell {

ScriptDialogTexts script_dialog_texts(int kind) {
  // The interface is Chinese whatever the system's language.
  if (kind == WEBKIT_SCRIPT_DIALOG_ALERT) return {"Quillora", "确定", nullptr};
  return {"Quillora", "确定", "取消"};
}

// One dialog of the page: the shell's window, and under a WebDriver the
// engine's hidden one that the driver reads and answers.
struct PageDialogs::Open {
  PageDialogs* owner;
  WebKitScriptDialog* dialog;  // referenced until answered
  GtkWidget* box = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* engine_box = nullptr;
  gulong engine_destroyed = 0;

  int kind() const { return webkit_script_dialog_get_dialog_type(dialog); }

  // Gives the page its answer and closes both dialogs. `answered` is false
  // when the engine's dialog has already given the answer.
  void finish(bool answered, bool ok) {
    if (answered) {
      if (kind() == WEBKIT_SCRIPT_DIALOG_CONFIRM || kind() == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, ok);
      if (kind() == WEBKIT_SCRIPT_DIALOG_PROMPT)
        webkit_script_dialog_prompt_set_text(dialog, ok ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr);
    }
    if (engine_box) {
      g_signal_handler_disconnect(engine_box, engine_destroyed);
      if (answered) gtk_widget_destroy(engine_box);
      g_object_unref(engine_box);
      engine_box = nullptr;
    }
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    gtk_widget_destroy(box);
    owner->forget(this);  // deletes this
  }
};

namespace {

void on_response(GtkDialog*, int response, gpointer data) noexcept {
  static_cast<PageDialogs::Open*>(data)->finish(true, response == GTK_RESPONSE_OK);
}

// The WebDriver answered through the engine's dialog, which closed itself.
void on_engine_box_destroyed(GtkWidget*, gpointer data) noexcept {
  static_cast<PageDialogs::Open*>(data)->finish(false, false);
}

void find_engine_box(GtkWidget* child, gpointer data) noexcept {
  if (std::strcmp(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl") == 0) *static_cast<GtkWidget**>(data) = child;
}

// The engine's own dialog for `dialog`, made as the view makes it when no
// one handles the signal, then hidden: a WebDriver reads and answers
// dialogs only through it.
GtkWidget* engine_dialog(WebKitWebView* view, WebKitScriptDialog* dialog) {
  auto* view_class = static_cast<WebKitWebViewClass*>(g_type_class_peek(WEBKIT_TYPE_WEB_VIEW));
  if (!view_class || !view_class->script_dialog || !view_class->script_dialog(view, dialog)) return nullptr;
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(view), find_engine_box, &found);
  if (found) gtk_widget_hide(found);
  return found;
}

}  // namespace

PageDialogs::PageDialogs(bool driver_answers) : driver_answers_(driver_answers) {}

PageDialogs::~PageDialogs() { close_all(); }

void PageDialogs::show(WebKitWebView* view, WebKitScriptDialog* dialog) {
  auto open = std::make_unique<Open>();
  Open* o = open.get();
  o->owner = this;
  o->dialog = webkit_script_dialog_ref(dialog);
  const int kind = o->kind();
  const ScriptDialogTexts texts = script_dialog_texts(kind);

  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  o->box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                  texts.cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                  webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(o->box), texts.title);
  gtk_window_set_position(GTK_WINDOW(o->box), GTK_WIN_POS_CENTER_ON_PARENT);
  if (texts.cancel) gtk_dialog_add_button(GTK_DIALOG(o->box), texts.cancel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(o->box), texts.accept, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(o->box), GTK_RESPONSE_OK);
  if (kind == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    o->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(o->entry), webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(o->entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(o->box))), o->entry, FALSE, FALSE, 0);
    gtk_widget_show(o->entry);
  }
  if (driver_answers_) {
    if ((o->engine_box = engine_dialog(view, dialog))) {
      g_object_ref(o->engine_box);
      o->engine_destroyed = g_signal_connect(o->engine_box, "destroy", G_CALLBACK(on_engine_box_destroyed), o);
    }
  }
  // Escape and the window's close button answer as the cancel button does.
  g_signal_connect(o->box, "response", G_CALLBACK(on_response), o);
  open_.push_back(std::move(open));
  gtk_window_present(GTK_WINDOW(o->box));
}

void PageDialogs::close_all() {
  while (!open_.empty()) open_.back()->finish(true, false);
}

void PageDialogs::forget(Open* open) {
  std::erase_if(open_, [open](const std::unique_ptr<Open>& o) { return o.get() == open; });
}

}  // namespace app::shell
