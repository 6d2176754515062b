#pragma once

#include <cstdint>

// The page's side of the web host: functions of reader_web.js, which the page's script keeps
// (the cell grid, the queue of keyboard and mouse events, downloads, printing, local storage).
extern "C" {
// Shows the screen: rows x 80 cells, each a code page 437 character then its attribute byte.
void reader_web_present(const uint8_t* cells, int rows, int cursorColumn, int cursorRow,
                        int cursorVisible, int brightBackground);
// The number of events waiting; the next one as (kind, code, extended or column, row): kind 1 a
// key (code, extended), kind 2 a mouse event (action, column, row). False when none waits.
int reader_web_events_waiting(void);
int reader_web_take_event(int* event);
// Returns once an event is waiting, the page running meanwhile (an asynchronous import).
void reader_web_wait_for_event(void);
void reader_web_track_mouse(void);
void reader_web_bell(void);
// stream 1: standard output, 2: standard error.
void reader_web_write(int stream, const char* text, int length);
// A download of the bytes under the name.
void reader_web_download(const char* name, const uint8_t* bytes, int length);
// The browser can show its print dialog; the text (UTF-8, pages split by form feeds) to it.
int reader_web_can_print(void);
int reader_web_print(const char* text, int length);
// The page's query string without "?", into buffer; its full length.
int reader_web_query(char* buffer, int size);
// Local storage: the value of key into buffer (its full length, -1: none); a value stored.
int reader_web_storage_get(const char* key, char* buffer, int size);
void reader_web_storage_set(const char* key, const char* value);
// The page's end state: the screen cleared and the message shown.
void reader_web_closed(const char* message);
// Milliseconds of the page's clock.
double reader_web_now(void);
}
