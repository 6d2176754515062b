// The page's side of the web host (see web_page.h): the cell grid, the keyboard and mouse
// events, downloads, printing, local storage and the end state. window.reader holds what the
// page shows, for a person at the console and for the browser tests.
mergeInto(LibraryManager.library, {
  $ReaderPage__postset: 'ReaderPage.init();',
  $ReaderPage: {
    palette: ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
              '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
              '#ffff55', '#ffffff'],
    state: null,
    glyphs: null,
    rowElements: [],
    init: function() {
      var state = {
        rows: 0, cells: new Uint8Array(0), cursor: {column: 1, row: 1, visible: false},
        brightBackground: false, frames: 0, waiting: false, closed: false, message: '',
        events: [], downloads: [], printed: [], mouse: false, output: '', glyphs: null,
        firstScreenMs: null, keyTimes: [], lastKeyMs: null, lastKey: null, lastKeys: null,
        wake: null,
      };
      ReaderPage.state = state;
      if (typeof window === 'undefined') return;
      window.reader = state;
      window.addEventListener('keydown', ReaderPage.onKey, true);
      window.addEventListener('resize', function() { ReaderPage.layout(); });
    },
    screen: function() { return document.getElementById('screen'); },
    push: function(event) {
      var state = ReaderPage.state;
      if (state.closed) return;
      state.events.push(event);
      state.waiting = false;
      if (state.wake) {
        var wake = state.wake;
        state.wake = null;
        wake();
      }
    },
    onKey: function(e) {
      var state = ReaderPage.state;
      if (state.closed || !Module['asm']) return;
      var buffer = Module['_reader_web_key_buffer']();
      stringToUTF8(e.key || '', buffer, 64);
      var count = Module['_reader_web_key'](e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.shiftKey ? 1 : 0);
      if (count <= 0) return;
      // One key, or the few a character the code page lacks is typed as (— as - -).
      var codes = Module['_reader_web_key_codes']() >> 2;
      var keys = [], used = false;
      for (var i = 0; i < count; i++) {
        var code = HEAP32[codes + i];
        used = used || (code & 512) !== 0;
        keys.push([code & 255, (code >> 8) & 1]);
      }
      // A key the reader uses: the browser's own shortcut for it (find, reload, ...) gives way.
      if (used) {
        e.preventDefault();
        e.stopPropagation();
      }
      state.lastKeyMs = performance.now();
      state.lastKey = keys[keys.length - 1];
      state.lastKeys = keys;
      keys.forEach(function(key) { ReaderPage.push([1, key[0], key[1], 0]); });
    },
    cellAt: function(e) {
      var screen = ReaderPage.screen();
      var box = screen.getBoundingClientRect();
      var rows = ReaderPage.state.rows;
      var column = Math.floor((e.clientX - box.left) / (box.width / 80)) + 1;
      var row = Math.floor((e.clientY - box.top) / (box.height / rows)) + 1;
      return [Math.min(Math.max(column, 1), 80), Math.min(Math.max(row, 1), rows)];
    },
    onClick: function(e) {
      if (!ReaderPage.state.mouse || e.button !== 0) return;
      e.preventDefault();
      var cell = ReaderPage.cellAt(e);
      ReaderPage.push([2, 0, cell[0], cell[1]]);
    },
    onWheel: function(e) {
      if (!ReaderPage.state.mouse || e.deltaY === 0) return;
      e.preventDefault();
      var cell = ReaderPage.cellAt(e);
      ReaderPage.push([2, e.deltaY < 0 ? 1 : 2, cell[0], cell[1]]);
    },
    // The grid's font sized so that 80 columns and the rows fill the window.
    layout: function() {
      var screen = ReaderPage.screen();
      var rows = ReaderPage.state.rows;
      if (!screen || rows === 0) return;
      // The font's own line height (its ascent and descent), where the box-drawing glyphs of
      // one row meet those of the next.
      var probe = document.createElement('span');
      probe.textContent = '\u2588'.repeat(10);
      probe.style.fontSize = '100px';
      probe.style.lineHeight = 'normal';
      probe.style.display = 'inline-block';
      screen.appendChild(probe);
      var box = probe.getBoundingClientRect();
      screen.removeChild(probe);
      var advance = box.width / 1000, lineRatio = box.height / 100;
      var size = Math.min(window.innerWidth / (80 * advance),
                          window.innerHeight / (rows * lineRatio));
      size = Math.max(4, Math.floor(size * 100) / 100);
      screen.style.fontSize = size + 'px';
      screen.style.lineHeight = 'normal';
      ReaderPage.state.fontSize = size;
    },
    colour: function(index) { return ReaderPage.palette[index & 15]; },
    drawRow: function(row) {
      var state = ReaderPage.state;
      var element = ReaderPage.rowElements[row - 1];
      var html = '';
      var start = (row - 1) * 80;
      var cursorHere = state.cursor.visible && state.cursor.row === row;
      var runAttr = -1, runText = '', runCursor = false;
      var flush = function() {
        if (runText === '') return;
        var fg = runAttr & 15, bg = (runAttr >> 4) & 7, blink = false;
        if (runAttr & 128) {
          if (state.brightBackground) bg |= 8; else blink = true;
        }
        var classes = (blink ? 'blink' : '') + (runCursor ? ' cursor' : '');
        html += '<span style="color:' + ReaderPage.colour(fg) + ';background:' +
                ReaderPage.colour(bg) + '"' + (classes ? ' class="' + classes + '"' : '') + '>' +
                runText + '</span>';
        runText = '';
      };
      for (var column = 1; column <= 80; ++column) {
        var i = (start + column - 1) * 2;
        var attr = state.cells[i + 1];
        var isCursor = cursorHere && state.cursor.column === column;
        if (attr !== runAttr || isCursor || runCursor) {
          flush();
          runAttr = attr;
          runCursor = isCursor;
        }
        var ch = String.fromCodePoint(ReaderPage.glyphs[state.cells[i]]);
        runText += ch === '<' ? '&lt;' : ch === '&' ? '&amp;' : ch === '>' ? '&gt;' : ch;
      }
      flush();
      element.innerHTML = html;
    },
  },

  reader_web_present__deps: ['$ReaderPage'],
  reader_web_present: function(cells, rows, column, row, visible, bright) {
    var state = ReaderPage.state;
    if (!ReaderPage.glyphs) {
      var table = Module['_reader_web_glyphs']() >> 2;
      ReaderPage.glyphs = HEAPU32.slice(table, table + 256);
      state.glyphs = ReaderPage.glyphs;
    }
    var next = HEAPU8.slice(cells, cells + rows * 80 * 2);
    var screen = ReaderPage.screen();
    var relayout = rows !== state.rows;
    var previous = state.cells, previousCursor = state.cursor, previousBright = state.brightBackground;
    state.rows = rows;
    state.cells = next;
    state.cursor = {column: column, row: row, visible: visible !== 0};
    state.brightBackground = bright !== 0;
    state.frames++;
    if (!screen) return;
    if (relayout) {
      screen.textContent = '';
      ReaderPage.rowElements = [];
      for (var r = 0; r < rows; ++r) {
        var line = document.createElement('div');
        screen.appendChild(line);
        ReaderPage.rowElements.push(line);
      }
      screen.addEventListener('mousedown', ReaderPage.onClick);
      screen.addEventListener('wheel', ReaderPage.onWheel, {passive: false});
      ReaderPage.layout();
    }
    for (var r = 1; r <= rows; ++r) {
      var changed = relayout || previousBright !== state.brightBackground ||
          (previousCursor.row === r) || (state.cursor.row === r);
      if (!changed) {
        var a = (r - 1) * 160;
        for (var k = a; k < a + 160; ++k) {
          if (previous[k] !== next[k]) { changed = true; break; }
        }
      }
      if (changed) ReaderPage.drawRow(r);
    }
  },

  reader_web_events_waiting__deps: ['$ReaderPage'],
  reader_web_events_waiting: function() { return ReaderPage.state.events.length; },

  reader_web_take_event__deps: ['$ReaderPage'],
  reader_web_take_event: function(out) {
    var event = ReaderPage.state.events.shift();
    if (!event) return 0;
    for (var i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = event[i];
    return 1;
  },

  reader_web_wait_for_event__deps: ['$ReaderPage'],
  reader_web_wait_for_event: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var state = ReaderPage.state;
      if (state.events.length > 0) { wakeUp(); return; }
      var now = performance.now();
      if (state.firstScreenMs === null) state.firstScreenMs = now;
      if (state.lastKeyMs !== null) {
        state.keyTimes.push(now - state.lastKeyMs);
        state.lastKeyMs = null;
      }
      state.waiting = true;
      state.wake = wakeUp;
    });
  },

  reader_web_track_mouse__deps: ['$ReaderPage'],
  reader_web_track_mouse: function() { ReaderPage.state.mouse = true; },

  reader_web_bell__deps: ['$ReaderPage'],
  reader_web_bell: function() {
    var screen = ReaderPage.screen();
    if (!screen) return;
    screen.classList.add('bell');
    setTimeout(function() { screen.classList.remove('bell'); }, 100);
  },

  reader_web_write__deps: ['$ReaderPage'],
  reader_web_write: function(stream, text, length) {
    var s = UTF8ToString(text, length);
    ReaderPage.state.output += s;
    (stream === 2 ? console.error : console.log)(s);
  },

  reader_web_download__deps: ['$ReaderPage'],
  reader_web_download: function(name, bytes, length) {
    var data = HEAPU8.slice(bytes, bytes + length);
    var fileName = UTF8ToString(name);
    ReaderPage.state.downloads.push({name: fileName, size: length});
    if (typeof document === 'undefined') return;
    var url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
    var link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  },

  reader_web_can_print: function() {
    return typeof window !== 'undefined' && typeof window.print === 'function' ? 1 : 0;
  },

  reader_web_print__deps: ['$ReaderPage'],
  reader_web_print: function(text, length) {
    var s = UTF8ToString(text, length);
    ReaderPage.state.printed.push(s);
    var area = document.getElementById('print');
    if (!area) return 0;
    area.textContent = '';
    s.split('\f').forEach(function(page, i) {
      var pre = document.createElement('pre');
      if (i > 0) pre.style.breakBefore = 'page';
      pre.textContent = page;
      area.appendChild(pre);
    });
    try {
      window.print();
    } catch (e) {
      return 0;
    }
    return 1;
  },

  reader_web_query: function(buffer, size) {
    var query = typeof location !== 'undefined' ? location.search.replace(/^\?/, '') : '';
    var length = lengthBytesUTF8(query);
    stringToUTF8(query, buffer, size);
    return length;
  },

  reader_web_storage_get: function(key, buffer, size) {
    var value = null;
    try { value = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return -1; }
    if (value === null) return -1;
    stringToUTF8(value, buffer, size);
    return lengthBytesUTF8(value);
  },

  reader_web_storage_set: function(key, value) {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); } catch (e) {}
  },

  reader_web_closed__deps: ['$ReaderPage'],
  reader_web_closed: function(message) {
    var state = ReaderPage.state;
    state.closed = true;
    state.waiting = false;
    state.message = UTF8ToString(message);
    var screen = ReaderPage.screen();
    if (!screen) return;
    screen.textContent = '';
    var end = document.getElementById('end');
    end.textContent = state.message;
    end.hidden = false;
  },

  reader_web_now: function() { return performance.now(); },
});
