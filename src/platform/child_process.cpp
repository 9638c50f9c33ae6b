#include "platform/child_process.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kestrune {

#ifdef Q_OS_WIN
namespace {

// One job for the whole program, made on first use. Its handle is never
// closed: Windows closes it as the program ends, and that ends the members.
HANDLE program_job() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (!made)
            return HANDLE{};
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(made);
            return HANDLE{};
        }
        return made;
    }();
    return job;
}

} // namespace
#endif

void start_child_process(QProcess &process, QIODevice::OpenMode mode) {
#ifdef Q_OS_WIN
    // Created suspended and resumed once it is in the job: a child that ran
    // first could start a grandchild outside it.
    PROCESS_INFORMATION *created = nullptr;
    process.setCreateProcessArgumentsModifier(
        [&created](QProcess::CreateProcessArguments *arguments) {
            arguments->flags |= CREATE_SUSPENDED;
            created = arguments->processInformation;
        });
    process.start(mode);
    process.setCreateProcessArgumentsModifier({});
    // A failed start has freed what `created` points to.
    if (!created || process.state() == QProcess::NotRunning)
        return;
    // Without a job (none could be made, or Windows refused to nest it) the
    // child runs as it would have before: taskkill still stops it in order.
    if (const HANDLE job = program_job())
        AssignProcessToJobObject(job, created->hProcess);
    // A child left suspended would hold its run up until the silence limit.
    if (ResumeThread(created->hThread) == DWORD(-1))
        process.kill();
#else
    process.start(mode);
#endif
}

} // namespace kestrune
