// The log message view at work: one message added to a list of 1,000 rows and to a full list
// (60,001 rows, where each message first drops the oldest row), for messages of one and of
// three lines. A message costs about the same whatever the list holds.
#include <benchmark/benchmark.h>

#include <string>

#include "base/pages/MessageView.h"
#include "platform/mfc/wnd.h"

namespace {

void AddMessage(benchmark::State& state, const char* message)
{
    CWnd host;
    host.CreateEx(0, "static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr);
    auto* view = new CMessageView(nullptr);  // deletes itself with its window
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 34, 800, 600), &host, 1004);
    CListCtrl& list = view->GetListCtrl();
    const int rows = static_cast<int>(state.range(0));
    for (int i = 0; i < rows; ++i) {
        list.InsertItem(i, std::to_string(i).c_str());
        list.SetItemText(i, 1, "Serial manager: command 3 response, response code 0, device status 0x00");
    }
    for (auto _ : state)
        view->AddMessage(message);
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = list.GetItemCount();
    host.DestroyWindow();
}

void OneLine(benchmark::State& state) { AddMessage(state, "Serial manager: command 0 request, 0 data bytes"); }

void ThreeLines(benchmark::State& state)
{
    AddMessage(state, "Communication document, transaction request:\r\n<FDT>\r\n\t<Request/>\r\n");
}

}  // namespace

BENCHMARK(OneLine)->Arg(1000)->Arg(60001);
BENCHMARK(ThreeLines)->Arg(1000)->Arg(60001);
