#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace reader {

// A saved screen rectangle and the cursor that was there when a popup opened.
struct PopupRecord {
  std::vector<uint8_t> cells;  // width x height cells, character then attribute
  uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t cursorColumn = 0, cursorRow = 0, cursorStart = 0, cursorEnd = 0;
};

struct CursorState {
  uint8_t column, row, start, end;
};

// Direct access to the 80-column text screen: cells written straight into video memory, the
// adapter, the display-mode switches, the cursor, popups and strings of repeated characters.
// Coordinates are 1-based columns and rows; strings hold code page 437 bytes.
class ScreenLayer {
 public:
  explicit ScreenLayer(Host& host);

  // Start-up and adapter.
  void InitScreenLayer();
  uint8_t GetBiosVideoMode();
  bool HasEgaOrVga();
  void DetectAdapter();
  bool IsColourAdapter() const;
  static uint8_t MakeAttr(int fore, int back);
  void InitConsoleFlags();
  void EnableBrightBackground(uint8_t adapterClass);
  void RestoreBlinking(uint8_t adapterClass);

  // Cell writing.
  void WriteAttrString(int col, int row, uint8_t attr, std::string_view text);
  void WriteChars(int col, int row, std::string_view text);
  void SetAttrRun(int col, int row, uint8_t attr, int count);
  void WriteColoured(int col, int row, int fore, int back, std::string_view text);
  void WriteCentred(int left, int right, int row, int fore, int back, std::string_view text);
  static std::string RepeatChar(int count, char ch);
  static std::string FillString(char ch, int count);
  void FillAttrRect(int x1, int y1, int x2, int y2, int fore, int back);
  void ClearRect(int x1, int y1, int x2, int y2, int fore, int back);
  void FillBox(int x1, int y1, int x2, int y2, int fore, int back, char ch);
  void DrawFrame(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style);
  void DrawPanel(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style);

  // Reading and saving cells.
  void SaveRect(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer);
  void RestoreRect(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& buffer);
  std::pair<uint8_t, uint8_t> ReadCell(int col, int row);  // character, attribute
  uint8_t ReadCharAt(int col, int row);

  // Cursor.
  void GotoCell(int col, int row);
  int CursorColumn() const;
  int CursorRow() const;
  CursorState ReadCursor();
  void PlaceCursor(int col, int row);
  void SetCursorShape(uint8_t start, uint8_t end);
  void CursorOn();
  void CursorOff();

  // Popups.
  void OpenPopup(int x1, int y1, int x2, int y2, int fore, int back, uint16_t style);
  void ClosePopup();
  int popupDepth() const { return static_cast<int>(popups_.size()); }

  bool monoDisplay = false;  // BIOS video mode 7 at start (InitConsoleFlags)
  bool snowCheck() const { return snowCheck_; }
  uint16_t videoSegment() const { return videoSegment_; }
  uint8_t cursorOnStart() const { return cursorOnStart_; }

  Host& host() { return host_; }

 private:
  // Every cell access goes through these: on a CGA each waits for a display retrace first.
  void WaitRetrace();
  void PutCell(int index, uint8_t ch, uint8_t attr);
  void PutCellChar(int index, uint8_t ch);
  void PutCellAttr(int index, uint8_t attr);

  Host& host_;
  uint16_t videoSegment_ = 0xB800;
  bool snowCheck_ = false;
  uint8_t cursorOnStart_ = 6;
  std::vector<std::unique_ptr<PopupRecord>> popups_;
};

}  // namespace reader
