// Benchmark probe: what a window benchmark cannot see from outside the
// process (frames, event-loop stalls, text arrival), written to a log file.
// Built only into benchmark builds; the floor program links it too.
#pragma once

// Reads SCRIBOLT_BENCH_PROBE (a log file path) and SCRIBOLT_BENCH_HEARTBEAT
// (milliseconds) once. Without the first it does nothing at all. With it, it
// appends one line per event, times in milliseconds since the epoch:
//   frame T CHARS          the first frame that painted anything, and
//   text_frame T CHARS COLOURED
//                          the first frame that painted a text editor holding
//                          text (CHARS: that editor's characters; COLOURED:
//                          the lines on its screen that carry formats);
//   editor X Y W H SX SY SW SH
//                          the focused text editor's viewport and vertical
//                          scroll bar in screen pixels, whenever they move;
//   handle X Y W H VALUE MAX
//                          that scroll bar's handle in screen pixels and its
//                          value out of its maximum, whenever they change
//                          ("handle" alone while the bar is hidden);
//   cursor POS CHARS       its cursor position out of its characters, after
//                          a frame that finds it moved;
// and with a heartbeat:
//   loop T                 the event loop's first turn;
//   gap T MS               after it, the event loop answered no timer for
//                          MS > 10 ms, ending at T;
//   chars T N              the largest text editor's character count changed
//                          to N (seen at most one heartbeat late).
// Safe to call more than once; installs itself on the application object.
void install_bench_probe();

// True when SCRIBOLT_BENCH_JOURNAL is "off": a benchmark asking the program
// to type without its edit journal, against the same build with it.
bool bench_journal_off();
// True when SCRIBOLT_BENCH_HIGHLIGHT is "off": every document stays plain
// text, for a benchmark against the same build with colours.
bool bench_highlight_off();
