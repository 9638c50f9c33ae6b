#pragma once

class MainWindow;
class QCoreApplication;

namespace kestrune {

// Stops the window's downloads and listings the moment the application is
// about to quit, whatever made it quit: File, Exit, a quit signal, or the
// end of the session. At a Windows log-off or shutdown Qt says so only
// through aboutToQuit, and Windows ends the process as soon as that returns:
// so the stop is complete on return, with every engine ended, every worker
// gone, the .part files kept and no file half renamed.
void stop_work_before_quit(QCoreApplication &application, MainWindow &window);

} // namespace kestrune
