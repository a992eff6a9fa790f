/*
 * Answers enter at the back of a queue with one window message posted for each, and each delivery
 * takes one from the front, so sinks hear them in posting order. Waiting requests leave their own
 * queue the same way.
 */
#include "framework/channel/serialmanager.h"

namespace OrvFDT {

SerialManager::SerialManager() = default;
SerialManager::~SerialManager() = default;

bool SerialManager::PostAnswer(IFdtCommunicationEvents* sink, AnswerKind kind, BSTR id, BSTR text)
{
    if (!sink || !HasMsgWindow())
        return false;
    Answer a;
    a.sink = sink;
    a.kind = kind;
    a.id = id;
    a.text = text;
    m_answers.push_back(std::move(a));
    // When the post fails, the entry just added comes off again: without its message, it would
    // shift every later delivery by one.
    if (!m_window->PostMessage(kGatewayMsgResponse)) {
        m_answers.pop_back();
        return false;
    }
    return true;
}

bool SerialManager::DeliverNextAnswer()
{
    if (m_answers.empty())
        return false;
    // The sink may call the channel again (and queue more answers): take the answer out first.
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    switch (a.kind) {
    case AnswerKind::Connect: a.sink->OnConnectResponse(a.id, a.text); break;
    case AnswerKind::Disconnect: a.sink->OnDisconnectResponse(a.id, a.text); break;
    case AnswerKind::Transaction: a.sink->OnTransactionResponse(a.id, a.text); break;
    case AnswerKind::Abort: a.sink->OnAbort(a.id); break;
    }
    return true;
}

bool SerialManager::TakeWaiting(Request& request)
{
    if (m_waiting.empty())
        return false;
    request = std::move(m_waiting.front());
    m_waiting.pop_front();
    return true;
}

}  // namespace OrvFDT
