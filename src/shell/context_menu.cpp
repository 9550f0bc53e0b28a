/*
 * Rebuilds the engine's context menu each time it is about to open. The handler translates
 * WebKit's items into MenuEntry values, lets kept_menu_entries choose among them by index, then
 * empties the menu and refills it in the same order. The choice and the labels work on plain
 * values, without WebKit objects.
 */
#include "shell/context_menu.hpp"

#include <optional>

#include <webkit2/webkit2.h>

namespace app::shell {

// A separator is only remembered until another kept entry follows, so a trailing one is dropped,
// and a later one replaces an earlier. Copy, Separator, Other, Separator, Paste gives 0, 3, 4.
std::vector<std::size_t> kept_menu_entries(bool editable, const std::vector<MenuEntry>& entries) {
  std::vector<std::size_t> kept;
  if (!editable) return kept;
  std::optional<std::size_t> separator;  // one due before the next kept entry
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == MenuEntry::Other) continue;
    if (entries[i] == MenuEntry::Separator) {
      if (!kept.empty()) separator = i;
      continue;
    }
    if (separator) kept.push_back(*separator);
    separator.reset();
    kept.push_back(i);
  }
  return kept;
}

const char* menu_entry_label(MenuEntry entry) {
  switch (entry) {
    case MenuEntry::Cut: return "剪切";
    case MenuEntry::Copy: return "复制";
    case MenuEntry::Paste: return "粘贴";
    case MenuEntry::PasteAsPlainText: return "粘贴为纯文本";
    case MenuEntry::Delete: return "删除";
    case MenuEntry::SelectAll: return "全选";
    // No label means that the caller puts the engine's item back unchanged.
    case MenuEntry::InputMethods:
    case MenuEntry::Separator:
    case MenuEntry::Other: break;
  }
  return nullptr;
}

namespace {

MenuEntry entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuEntry::Separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuEntry::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuEntry::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuEntry::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return MenuEntry::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return MenuEntry::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuEntry::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS: return MenuEntry::InputMethods;
    default: return MenuEntry::Other;
  }
}

// The engine's item with the program's label; an item the engine made
// unavailable (cut without a selection) stays unavailable.
WebKitContextMenuItem* relabelled(WebKitContextMenuItem* item, const char* label) {
  // An item without an action counts as enabled.
  GAction* engine_action = webkit_context_menu_item_get_gaction(item);
  const bool enabled = !engine_action || g_action_get_enabled(engine_action);
  WebKitContextMenuItem* own =
      webkit_context_menu_item_new_from_stock_action_with_label(webkit_context_menu_item_get_stock_action(item), label);
  if (!enabled) {
    GAction* action = webkit_context_menu_item_get_gaction(own);
    if (!G_IS_SIMPLE_ACTION(action)) {
      // The new item still has a floating reference; sinking it and then releasing it frees the
      // unused item.
      g_object_ref_sink(own);
      g_object_unref(own);
      return item;  // cannot be made unavailable: the engine's own item
    }
    g_simple_action_set_enabled(G_SIMPLE_ACTION(action), FALSE);
  }
  return own;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer) noexcept {
  const bool editable = webkit_hit_test_result_context_is_editable(hit);
  std::vector<WebKitContextMenuItem*> items;
  // The extra reference keeps each item alive when remove_all drops the menu's own.
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(at->data)));
  std::vector<MenuEntry> entries;
  for (auto* item : items) entries.push_back(entry_of(item));
  // `entries` and `items` run in parallel, so one index serves both.
  const auto kept = kept_menu_entries(editable, entries);

  webkit_context_menu_remove_all(menu);
  for (std::size_t i : kept) {
    const char* label = menu_entry_label(entries[i]);
    // Separators and input method entries go back as they were; a relabelled item stands in for
    // the engine's, whose action state it has taken over.
    webkit_context_menu_append(menu, label ? relabelled(items[i], label) : items[i]);
  }
  // The menu holds its own references to what was appended, so items left out end here.
  for (auto* item : items) g_object_unref(item);
  return kept.empty();  // TRUE: no menu at all
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace app::shell
