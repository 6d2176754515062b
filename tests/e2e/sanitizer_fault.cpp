// A program that reads past the end of a heap block: in the sanitizer build it draws a report
// of AddressSanitizer, for checking that a report of a program in a tmux pane fails the test.
int main(int argc, char**) {
  int* cells = new int[4]();
  const int value = cells[argc + 3];  // cells[4] when run without arguments
  delete[] cells;
  return value;
}
