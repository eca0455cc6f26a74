// The install-log line of a download that failed after its object was found.
#pragma once

#include <string>

// "Downfile Fail,code:%s,message:%s,requestId:%s", at most 2045 bytes (the line buffer of 2046 less
// its terminator). A longer text is shortened in the message, so the code and the request id that
// support needs stay whole; line breaks inside the fields become blanks so a failure is one line.
std::string FormatDownloadFailureLine(const std::string& code, const std::string& message,
                                      const std::string& requestId);
