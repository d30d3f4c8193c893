#pragma once

#include <windows.h>

#include <optional>
#include <span>

namespace quorvel::ui {

// A dialog's routing table is an array of rows, each binding a window message, or a
// control's WM_COMMAND notification, to one handler of the dialog. Everything without a
// row gets the dialog manager's default handling.
//
// A message handler returns the message's result, or nothing to ask for the default
// handling after all (as the panel does for system commands it leaves alone). A command
// handler takes no arguments; the notification is handled once it has run.
template <class Dialog>
struct RouteRow {
    using MessageHandler = std::optional<LRESULT> (Dialog::*)(WPARAM, LPARAM);
    using CommandHandler = void (Dialog::*)();

    UINT message;
    UINT notification;  // WM_COMMAND rows: the notification code; else 0
    int controlId;      // WM_COMMAND rows: the control sending it; else 0
    MessageHandler onMessage;
    CommandHandler onCommand;
};

template <class Dialog>
constexpr RouteRow<Dialog> MessageRow(UINT message,
                                      std::optional<LRESULT> (Dialog::*handler)(WPARAM, LPARAM)) {
    return {message, 0, 0, handler, nullptr};
}

template <class Dialog>
constexpr RouteRow<Dialog> CommandRow(UINT notification, int controlId, void (Dialog::*handler)()) {
    return {WM_COMMAND, notification, controlId, nullptr, handler};
}

// The row for a message, or none.
template <class Dialog>
const RouteRow<Dialog>* FindRoute(std::span<const RouteRow<Dialog>> table, UINT message,
                                  WPARAM wParam) {
    for (const RouteRow<Dialog>& row : table) {
        if (row.message != message) continue;
        if (message != WM_COMMAND) return &row;
        if (row.notification == HIWORD(wParam) && row.controlId == LOWORD(wParam)) return &row;
    }
    return nullptr;
}

// Runs the handler of the message's row. Returns false when there is no row, or when the
// handler asks for the default handling.
template <class Dialog>
bool RouteMessage(Dialog& dialog, std::span<const RouteRow<Dialog>> table, UINT message,
                  WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const RouteRow<Dialog>* row = FindRoute(table, message, wParam);
    if (!row) return false;
    if (row->onCommand) {
        (dialog.*row->onCommand)();
        result = 0;
        return true;
    }
    const std::optional<LRESULT> handled = (dialog.*row->onMessage)(wParam, lParam);
    if (!handled) return false;
    result = *handled;
    return true;
}

}  // namespace quorvel::ui
