// The three standard streams as the program finds them.  A stream that was
// closed before the program started would hand its number to the next file
// opened, so that printing the report could write into a log; such a
// stream is opened on the null device instead and reported as closed.
#pragma once

struct StandardStreams {
    bool output_closed = false;  // standard output was closed at start
};

StandardStreams occupy_closed_standard_streams();

// Writes to a closed pipe fail with an error instead of ending the process.
void ignore_broken_pipes();
