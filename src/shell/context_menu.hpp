#pragma once
// The web view's own right-click menu. The page draws its menus itself
// (it cancels the contextmenu event, and the view then shows none); where
// it does not, the view offers only what editing text needs: nothing
// outside editable text, and in it cut, copy, paste, delete, select all and
// the input method's own entries, labelled in Chinese.
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace app::shell {

// The engine's entries as far as the menu cares.
enum class MenuEntry { Cut, Copy, Paste, PasteAsPlainText, Delete, SelectAll, InputMethods, Separator, Other };

// The entries kept of the engine's `entries`, by index, in order: none
// when the click was outside editable text. Separators stay only between
// kept entries, never first, last or doubled.
std::vector<std::size_t> kept_menu_entries(bool editable, const std::vector<MenuEntry>& entries);

// The label of a kept editing entry; nullptr for the input methods, whose
// entries are the input method's own.
const char* menu_entry_label(MenuEntry entry);

// Narrows the view's menus as above.
void limit_context_menu(WebKitWebView* view);

}  // namespace app::shell
