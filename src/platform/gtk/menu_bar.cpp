/*
 * Turns the core's menu model into a GtkMenuBar for one window. build makes one top-level item per
 * submenu and fills it through item, which returns a separator, an item with an empty Services
 * submenu, or a labelled item whose activate signal carries a heap-held ItemAction. activate then
 * sends the item's standard action to the window, to the platform, or to the web view as an
 * editing command. Each shortcut goes into one of the window's two accelerator groups, chosen by
 * app::acts_before_page, so both accelerators_ and first_accelerators_ need to be set before build
 * runs.
 */
#include "platform/gtk/menu_bar.hpp"

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_window.hpp"

#include <string>

namespace morvane::platform::gtk {
namespace {

using app::StandardAction;

// What one menu item's activate handler acts on; the model is copied in, so the handler reads its
// own copy rather than the menu model it was built from.
struct ItemAction {
  GtkAppWindow* window;
  app::MenuItem model;
};

// Runs the command on the window's page, e.g. COPY copies whatever is selected in the web view.
void run_editing(GtkAppWindow& window, const char* command) {
  webkit_web_view_execute_editing_command(window.web_view(), command);
}

// Only metadata fields that are present are set. The named logo icon is cleared, and the window's
// own icon is used if it has one. Any response, closing included, destroys the dialog.
void show_about(GtkAppWindow& window, const app::AboutMetadata& about) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* panel = GTK_ABOUT_DIALOG(dialog);
  if (about.name) gtk_about_dialog_set_program_name(panel, about.name->c_str());
  if (about.version) gtk_about_dialog_set_version(panel, about.version->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(panel, about.copyright->c_str());
  if (about.comments) gtk_about_dialog_set_comments(panel, about.comments->c_str());
  if (about.website) gtk_about_dialog_set_website(panel, about.website->c_str());
  gtk_about_dialog_set_logo_icon_name(panel, nullptr);
  if (GdkPixbuf* icon = gtk_window_get_icon(window.gtk_window())) gtk_about_dialog_set_logo(panel, icon);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), window.gtk_window());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// raw is the ItemAction that item attached. Hide and Minimize both iconify, while HideOthers,
// Services and Separator do nothing here.
void activate(GtkMenuItem*, gpointer raw) {
  auto& action = *static_cast<ItemAction*>(raw);
  GtkAppWindow& window = *action.window;
  switch (action.model.action) {
    case StandardAction::About:
      if (action.model.about) show_about(window, *action.model.about);
      break;
    case StandardAction::Quit: window.platform().request_quit(); break;
    case StandardAction::CloseWindow: window.close(); break;
    case StandardAction::Hide:
    case StandardAction::Minimize: gtk_window_iconify(window.gtk_window()); break;
    case StandardAction::Maximize: window.toggle_maximize(); break;
    case StandardAction::FullScreen: {
      GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.gtk_window()));
      // A window with no GdkWindow yet counts as not fullscreen, so the first toggle goes
      // fullscreen.
      const bool full = native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN);
      full ? gtk_window_unfullscreen(window.gtk_window()) : gtk_window_fullscreen(window.gtk_window());
      break;
    }
    case StandardAction::Undo: run_editing(window, WEBKIT_EDITING_COMMAND_UNDO); break;
    case StandardAction::Redo: run_editing(window, WEBKIT_EDITING_COMMAND_REDO); break;
    case StandardAction::Cut: run_editing(window, WEBKIT_EDITING_COMMAND_CUT); break;
    case StandardAction::Copy: run_editing(window, WEBKIT_EDITING_COMMAND_COPY); break;
    case StandardAction::Paste: run_editing(window, WEBKIT_EDITING_COMMAND_PASTE); break;
    case StandardAction::SelectAll: run_editing(window, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case StandardAction::HideOthers:  // nothing to hide on this desktop
    case StandardAction::Services:
    case StandardAction::Separator: break;
  }
}

// Command, Option and Control become Ctrl, Alt and Super; Command-Control-F is F11 here.
void add_accelerator(GtkWidget* widget, GtkAccelGroup* group, const app::Shortcut& shortcut) {
  // Maps the shortcut's character to a keyval and its flags to modifiers, e.g. Command-Shift-z
  // becomes Ctrl+Shift+z and Option-Control-x becomes Alt+Super+x.
  guint key = gdk_unicode_to_keyval(static_cast<guint32>(shortcut.key));
  int modifiers = 0;
  // Only the exact combination maps to F11, which is bound with no modifiers;
  // Command-Control-Shift-F keeps the ordinary mapping and becomes Ctrl+Shift+Super+f.
  if (shortcut.command && shortcut.control && shortcut.key == 'f' && !shortcut.shift && !shortcut.option) {
    key = GDK_KEY_F11;
  } else {
    if (shortcut.command) modifiers |= GDK_CONTROL_MASK;
    if (shortcut.shift) modifiers |= GDK_SHIFT_MASK;
    if (shortcut.option) modifiers |= GDK_MOD1_MASK;
    if (shortcut.control) modifiers |= GDK_SUPER_MASK;
  }
  // GTK_ACCEL_VISIBLE makes the menu item show its shortcut.
  gtk_widget_add_accelerator(widget, "activate", group, key, static_cast<GdkModifierType>(modifiers),
                             GTK_ACCEL_VISIBLE);
}

}  // namespace

GtkWidget* MenuBarBuilder::item(const app::MenuItem& model) {
  // A separator gets no name, no handler and no shortcut.
  if (model.action == StandardAction::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(model.label.c_str());
  gtk_widget_set_name(widget, model.id.c_str());
  if (model.action == StandardAction::Services) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), gtk_menu_new());  // the desktop offers no services
    return widget;
  }
  // The ItemAction is deleted by the closure's destroy notify when the handler's closure is
  // released, so each item owns exactly one.
  auto* action = new ItemAction{&window_, model};
  g_signal_connect_data(widget, "activate", G_CALLBACK(guarded<&activate>), action,
                        [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); },
                        GConnectFlags{});
  // Quit-like actions go into first_accelerators_, which act before the page sees the key; all
  // others go into accelerators_, which act only when the page left the key alone.
  if (model.shortcut)
    add_accelerator(widget, app::acts_before_page(model.action) ? window_.first_accelerators_ : window_.accelerators_,
                    *model.shortcut);
  return widget;
}

GtkWidget* MenuBarBuilder::build(const app::Menu& menu) {
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_widget_set_name(bar, menu.id.c_str());
  for (const auto& submenu : menu.submenus) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* list = gtk_menu_new();
    gtk_widget_set_name(list, submenu.id.c_str());
    // Each submenu is tied to accelerators_, whichever group its items' own shortcuts were added
    // to.
    gtk_menu_set_accel_group(GTK_MENU(list), window_.accelerators_);
    for (const auto& entry : submenu.items) gtk_menu_shell_append(GTK_MENU_SHELL(list), item(entry));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), list);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace morvane::platform::gtk
