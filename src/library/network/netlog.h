// The network log: with VYR_NET_LOG=<file>, one JSON object a line for what went over the
// network and the serial link, each with the time (time_now) and an event name.
#pragma once
#include <cstdint>
#include <string>

// True while a log is being written (the first call opens it).
bool netlog_on();
// fields: the object's further members, already JSON ("\"node\":2,\"length\":476"), or "".
void netlog_write(const char* event, const std::string& fields);
// A JSON string literal of text, quoted and escaped.
std::string netlog_quote(const char* text);
// Tests: a log at this path from now on ("" closes it).
void netlog_set_path_for_tests(const char* path);
