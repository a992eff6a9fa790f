// The audit log keeps at most 60 001 rows in a report list: each new row drops the oldest
// once the list is full, and the newest row is scrolled into view.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/win32/controls.h"

static void BoundedLogRow(benchmark::State& state)
{
    HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_POPUP | LVS_REPORT, 0, 0, 800, 400, nullptr, nullptr, nullptr,
                               nullptr);
    for (int c = 0; c < 5; ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_WIDTH;
        col.cx = 100;
        SendMessage(list, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    std::string text = "2026-01-01 00:00:00";
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.pszText = text.data();
    const int full = static_cast<int>(state.range(0));
    for (int i = 0; i < full; ++i) {
        item.iItem = i;
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (auto _ : state) {
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        if (count > 60000)
            SendMessage(list, LVM_DELETEITEM, 0, 0);
        item.iItem = count;
        const int row = static_cast<int>(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
        for (int sub = 1; sub < 5; ++sub) {
            LVITEM cell{};
            cell.iSubItem = sub;
            cell.pszText = text.data();
            SendMessage(list, LVM_SETITEMTEXT, row, reinterpret_cast<LPARAM>(&cell));
        }
        SendMessage(list, LVM_ENSUREVISIBLE, row, FALSE);
    }
    DestroyWindow(list);
}
BENCHMARK(BoundedLogRow)->Arg(60001);
