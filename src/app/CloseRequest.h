#pragma once

namespace app {

// A run asked to end before its frames, script or bot are done: by SIGTERM or SIGINT, or by the
// window's close button. Frame loops look between frames and end there, so the run shuts down as
// a closed window does: the session commits the store on its way out.

/// From now on SIGTERM and SIGINT ask for a close instead of ending the process at once. A signal
/// the caller ignores (^C for a job started in the background) stays ignored. The handlers do
/// not restart an interrupted read, so a script waiting for its next line hears them too.
void CatchCloseSignals();

/// The window's close button.
void RequestClose();

bool CloseRequested();

/// The signal that asked for the close; 0 for none, or for the window.
int CloseSignal();

/// Ends the process as the close signal would have, after the run shut down: so its parent sees
/// the signal (exit status 128 + the signal in a shell). Returns when no signal asked.
void EndAsSignalled();

/// Thrown out of a frame of a script or the bot once a close was requested: nothing more of it
/// runs. Caught where the run began.
struct RunClosed {};

/// Throws RunClosed when a close was requested.
void StopIfCloseRequested();

}  // namespace app
