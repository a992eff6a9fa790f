// The background reads of the device communication: a queue worked off one transaction per
// message the engine posts to its own hidden window, whenever no other exchange runs.
#include <algorithm>

#include "framework/comm/devcomm.h"
#include "framework/comm/devcomm_internal.h"
#include "framework/model/devcmdset.h"

namespace OrvFDT {

namespace {

constexpr const char* kWindowClass = "OrvFDTDevComm";
constexpr UINT kRunMessage = WM_USER + 1;  // the callbacks waiting for the end of the work
constexpr UINT_PTR kStepTimer = 1;          // the next background transaction

// One living owner is enough to keep a job going; a job joined by several callers stops when the
// last of them is gone.
bool Owned(const std::vector<std::pair<std::weak_ptr<void>, DevBackgroundDone>>& owners)
{
    return std::any_of(owners.begin(), owners.end(), [](const auto& o) { return !o.first.expired(); });
}

}  // namespace

LRESULT CALLBACK DevComm::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kRunMessage || (msg == WM_TIMER && wParam == kStepTimer)) {
        // SetTimer repeats until killed, so this makes the step timer fire once; Schedule sets it
        // again when work is left.
        if (msg == WM_TIMER)
            KillTimer(hwnd, kStepTimer);
        // The pointer is null for messages that arrive before EnsureWindow has stored it and after
        // the destructor has cleared it.
        if (auto* self = reinterpret_cast<DevComm*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            self->RunBackground(msg == WM_TIMER);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool DevComm::EnsureWindow()
{
    if (m_window)
        return true;
    // The class is registered once per process, at the first call; a failed registration is
    // remembered too, so later calls also return false.
    static const bool registered = [] {
        WNDCLASS wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return false;
    m_window = CreateWindowEx(0, kWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!m_window)
        return false;
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void DevComm::Schedule()
{
    // A running exchange goes first: its end schedules again.
    if (!m_running.empty() || !EnsureWindow())
        return;
    // The next transaction comes after a gap in which timers and paints are served too.
    if (!m_jobs.empty() && !m_stepTimer && SetTimer(m_window, kStepTimer, m_options.backgroundGapMs, nullptr))
        m_stepTimer = true;
    // Idle callbacks go through a posted message instead of running here, so WhenIdle returns
    // before its function is called. m_posted keeps a second message from being queued meanwhile.
    if (m_jobs.empty() && !m_idle.empty() && !m_posted && PostMessage(m_window, kRunMessage, 0, 0))
        m_posted = true;
}

UINT DevComm::Enqueue(std::unique_ptr<Job> job)
{
    // Refused at once: the caller gets 0, which BackgroundPending treats as no job, and the done
    // callback is not called.
    if (!m_channel || !m_connected) {
        Begin();
        Fail(kCommTransportNone, "Reading parameters from the device: not connected to the transmitter.");
        return 0;
    }
    job->id = m_nextJob++;
    // After the counter wraps, 0 is skipped because it means "no job".
    if (m_nextJob == 0)
        m_nextJob = 1;
    const UINT id = job->id;
    m_jobs.push_back(std::move(job));
    Schedule();
    return id;
}

UINT DevComm::StartBackgroundRead(const std::vector<CString>& names, DevTransferRule rule, std::weak_ptr<void> owner,
                                  DevBackgroundDone done)
{
    auto job = std::make_unique<Job>();
    job->names = names;
    job->rule = rule;
    job->owners.emplace_back(std::move(owner), std::move(done));
    return Enqueue(std::move(job));
}

UINT DevComm::StartBackgroundParameterUpload(std::weak_ptr<void> owner, DevBackgroundDone done)
{
    // A second request joins the upload still queued and gets the same id. Cancelling that id
    // therefore ends the read for all owners who joined.
    for (auto& j : m_jobs)
        if (j->parameterUpload && !j->cancelled) {
            j->owners.emplace_back(std::move(owner), std::move(done));
            return j->id;
        }
    auto job = std::make_unique<Job>();
    job->parameterUpload = true;
    job->rule = DevTransferRule::Behaviour;
    for (int i = 0, n = m_set.GetParameterCount(); i < n; ++i)
        if (const DevParam* p = m_set.GetParameterAt(i); p->isreadable())
            job->names.push_back(p->name());
    job->owners.emplace_back(std::move(owner), std::move(done));
    return Enqueue(std::move(job));
}

void DevComm::ResumeBackgroundUpload()
{
    // Pauses are counted: the call that brings the count to zero schedules, and surplus calls
    // change nothing.
    if (m_uploadPause > 0 && --m_uploadPause == 0)
        Schedule();
}

bool DevComm::BackgroundPending(UINT id) const
{
    return id != 0 && std::any_of(m_jobs.begin(), m_jobs.end(), [id](const auto& j) { return j->id == id; });
}

bool DevComm::CancelBackground(UINT id)
{
    for (auto& j : m_jobs)
        if (j->id == id) {
            // The job stays queued and is taken out by its next turn in RunBackground, which tells
            // the owners. Erasing it here could pull it from under a step that is running.
            j->cancelled = true;
            Schedule();
            return true;
        }
    return false;
}

void DevComm::WhenIdle(std::function<void()> fn)
{
    if (!fn)
        return;
    m_idle.push_back(std::move(fn));
    Schedule();
}

void DevComm::RunIdleCallbacks()
{
    if (!m_running.empty() || !m_jobs.empty())
        return;
    std::vector<std::function<void()>> callbacks;
    // The list is taken over first, so a callback that calls WhenIdle again adds to a fresh list
    // and waits for the next message.
    callbacks.swap(m_idle);
    std::shared_ptr<bool> alive = m_alive;
    for (auto& fn : callbacks) {
        fn();
        if (!*alive)
            return;
    }
}

void DevComm::FinishJob(Job* job, bool ok, bool cancelled, DWORD code, const CString& message)
{
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const auto& j) { return j.get() == job; });
    if (it == m_jobs.end())
        return;
    // The job is held here while its owners are told, because the queue no longer owns it and the
    // result is built from it.
    std::unique_ptr<Job> finished = std::move(*it);
    m_jobs.erase(it);
    DevBackgroundResult result;
    result.id = finished->id;
    result.ok = ok;
    result.cancelled = cancelled;
    result.code = code;
    result.message = message;
    result.names = finished->names;
    // A completion may start the next exchange: the job is out of the queue before any runs.
    std::shared_ptr<bool> alive = m_alive;
    for (auto& [owner, done] : finished->owners) {
        if (owner.expired() || !done)
            continue;
        done(result);
        if (!*alive)
            return;
    }
}

void DevComm::RunBackground(bool step)
{
    if (step)
        m_stepTimer = false;
    else
        m_posted = false;
    // The message came while an exchange was waiting for its answer. The turn is given up; the end
    // of the outermost exchange schedules a new one.
    if (!m_running.empty())
        return;
    Job* job = nullptr;
    for (auto& j : m_jobs) {
        // Nobody to take the values: the read stops here.
        if (!Owned(j->owners))
            j->cancelled = true;
        // A paused parameter upload is passed over in favour of later jobs: with an upload and
        // then a named read queued, the read runs. A cancelled upload is still picked, so it ends
        // even while paused.
        if (j->cancelled || !(j->parameterUpload && m_uploadPause > 0)) {
            job = j.get();
            break;
        }
    }
    // Either the queue is empty and the idle callbacks run, or it holds nothing but paused
    // uploads. Then no timer is set here, and ResumeBackgroundUpload has to schedule.
    if (!job) {
        RunIdleCallbacks();
        return;
    }
    std::shared_ptr<bool> alive = m_alive;
    if (job->cancelled) {
        FinishJob(job, false, true, kCommTransportCancelled, "Reading parameters from the device was cancelled.");
        if (*alive)
            Schedule();
        return;
    }
    // The callers' last exchange stays theirs.
    const DWORD callerCode = m_code;
    const CString callerMessage = m_message;
    const LONG callerStatus = m_set.GetCommunicationStatus();
    enum class End { None, Failed, Cancelled, Done } end = End::None;
    {
        Scope scope(*this, true, job);
        if (!CheckReady("Reading parameters from the device")) {
            end = End::Failed;
        } else {
            // The plan is made once, at the job's first turn, and kept; later turns continue at
            // job->next with the values gathered so far in job->scratch.
            if (!job->planned) {
                job->plan = PlanUpload(job->names, job->rule, &job->problems);
                job->planned = true;
            }
            const int total = static_cast<int>(job->plan.size());
            // One step per turn: a plan of three commands takes three timer messages, and the
            // third turn also goes on to the follow-up check below.
            if (job->next < job->plan.size()) {
                Progress(true, static_cast<int>(job->next) + 1, total, false);
                if (ReadStep(job->plan[job->next], job->scratch))
                    ++job->next;
                else
                    end = End::Failed;
            }
            // Serving messages during the step may have ended the engine, and the job with it.
            if (!*alive)
                return;
            if (end == End::None && scope.Cancelled())
                end = End::Cancelled;  // all or nothing: what came stays out of the cache
            else if (end == End::None && job->next >= job->plan.size()) {
                // What the values just read bring into use is read in the next turns.
                std::vector<PlanStep> more = PlanFollowUp(job->names, job->rule, job->plan, job->scratch);
                if (more.empty()) {
                    Commit(job->scratch, false);
                    end = End::Done;
                } else {
                    // job->next stays where it is and now points at the first added step, so the
                    // next turn goes on there.
                    job->plan.insert(job->plan.end(), more.begin(), more.end());
                }
            }
            if (end != End::None && total > 0)
                Progress(true, total, total, true);
        }
    }
    if (!*alive)
        return;
    // The outcome is copied before the caller's status is put back. The done callbacks then get
    // the background result as an argument, while the engine shows the caller's last exchange.
    const DWORD code = m_code;
    const CString message = m_message;
    m_code = callerCode;
    m_message = callerMessage;
    m_set.SetCommunicationStatus(callerStatus);
    switch (end) {
    case End::None: break;
    case End::Failed: FinishJob(job, false, code == kCommTransportCancelled, code, message); break;
    case End::Cancelled:
        FinishJob(job, false, true, kCommTransportCancelled, "Reading parameters from the device was cancelled.");
        break;
    // Names that could not be planned make the result not ok, although the values that were read
    // are already committed.
    case End::Done: FinishJob(job, job->problems.IsEmpty(), false, kCommTransportOk, job->problems); break;
    }
    if (*alive)
        Schedule();
}

}  // namespace OrvFDT
