// The three standard streams as the program finds them, made ready for a
// run.  A stream that was closed before the program started would hand its
// number to the next file opened, so that printing the report could write
// into a log; such a stream is opened on the null device instead and
// reported as closed.  Writes to a closed pipe fail with an error instead
// of ending the process.  The streams carry the program's bytes as they
// are (on Windows no line feed becomes CR LF), and a console obeys the
// control sequences of the status line.
#pragma once

struct StandardStreams {
    bool output_closed = false;  // standard output was closed at start
};

StandardStreams prepare_standard_streams();
