// The page side of the web backend (see page.h): the form's frame, its
// caption bar and canvas, the page's mouse and key events, the message box
// and the notice that the program has ended.
//
// The form's caption changes with most frames. Its text is drawn on a canvas
// of its own, which the browser shows without laying out or painting the
// page again; as DOM text, every change cost the page a whole rendering pass.
// The canvas carries the text as its accessible name, and the page's title
// follows it.

mergeInto(LibraryManager.library, {
  // The program starts once the page's fonts have loaded (see waitForFonts).
  $firePage__postset: 'firePage.waitForFonts();',
  $firePage: {
    frame: null,
    caption: null,
    closeButton: null,
    canvas: null,
    context: null,
    image: null,
    imageBuffer: null,
    imageAddress: 0,
    putWhole: false,
    captionText: '',
    captionContext: null,
    // Where each caption's picture is drawn before it is shown (see
    // captionImage), set up when the frame is shown; the pictures made so
    // far, by text.
    captionDrawing: null,
    captionImages: null,
    openBoxes: 0,
    endPending: false,

    // A caption bar with the text; returns [bar, the text's element].
    captionBar: function(text) {
      var bar = document.createElement('div');
      bar.className = 'caption-bar';
      var caption = document.createElement('span');
      caption.className = 'caption';
      caption.textContent = text;
      bar.appendChild(caption);
      return [bar, caption];
    },

    // The form's caption bar, its text drawn on a canvas (see drawCaption),
    // which becomes the page's caption.
    formCaptionBar: function(text) {
      var page = firePage;
      var bar = document.createElement('div');
      bar.className = 'caption-bar';
      var caption = document.createElement('canvas');
      caption.className = 'caption';
      caption.setAttribute('role', 'img');
      caption.setAttribute('aria-label', text);
      caption.width = 0;
      caption.height = 0;
      bar.appendChild(caption);
      page.caption = caption;
      page.captionText = text;
      page.captionContext = caption.getContext('2d', {desynchronized: true});
      // A restored canvas is blank; the pictures are kept apart from it.
      caption.addEventListener('contextrestored', function() { page.drawCaption(); });
      return bar;
    },

    // Sizes the caption canvas, once the frame is shown, to whole device
    // pixels that are also whole units of the page's layout (1/64 CSS pixel),
    // so that each pixel of its backing store is one on the screen, and draws
    // the caption. Its width stays within the room the bar leaves it (what is
    // left over stays after it), its height reaches the bar's bottom or past
    // it, where the bar cuts it. At a ratio with no such size within 64
    // device pixels, the nearest whole device pixels.
    sizeCaption: function() {
      var page = firePage;
      var canvas = page.caption;
      var room = canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      var whole = function(device) { return Math.abs(device / ratio * 64 - Math.round(device / ratio * 64)) < 1e-6; };
      var search = function(from, step) {
        for (var device = from, tries = 0; device > 0 && tries < 64; device += step, ++tries) {
          if (whole(device)) return device;
        }
        return Math.max(0, from);
      };
      var width = search(Math.floor(room.width * ratio), -1);
      var height = search(Math.ceil(room.height * ratio), 1);
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = (width / ratio) + 'px';
      canvas.style.height = (height / ratio) + 'px';
      canvas.style.marginRight = (room.width - width / ratio) + 'px';
      canvas.style.flex = 'none';
      if (width > 0 && height > 0) page.prepareCaption(room, ratio);
      page.drawCaption();
    },

    // Where the captions' pictures are drawn: text as the bar's CSS lays it
    // out, in its font and colour, from the caption box's exact place (which
    // the canvas's edges snap to whole device pixels) and on the baseline
    // where a line of the box's height puts it.
    prepareCaption: function(room, ratio) {
      var page = firePage;
      var canvas = page.caption;
      var drawing = new OffscreenCanvas(canvas.width, canvas.height);
      var context = drawing.getContext('2d');
      context.setTransform(ratio, 0, 0, ratio, room.left * ratio - Math.round(room.left * ratio),
        room.top * ratio - Math.round(room.top * ratio));
      var style = getComputedStyle(canvas);
      context.font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
      context.fillStyle = style.color;
      var metrics = context.measureText('');
      var ascent = Math.round(metrics.fontBoundingBoxAscent);
      var descent = Math.round(metrics.fontBoundingBoxDescent);
      page.captionDrawing = {context: context, width: room.width,
        baseline: Math.floor((room.height - ascent - descent) / 2) + ascent};
      page.captionImages = new Map();
    },

    // The caption's picture, on its canvas.
    drawCaption: function() {
      var page = firePage;
      var context = page.captionContext;
      var canvas = context.canvas;
      if (canvas.width === 0 || canvas.height === 0) return;
      // The picture, the canvas's size, replaces all it showed.
      context.globalCompositeOperation = 'copy';
      context.drawImage(page.captionImage(page.captionText), 0, 0);
    },

    // The picture of a caption's text, cut with an ellipsis where it does
    // not fit. Laying out text costs far more than copying its picture, and
    // captions come back (a frame time takes few values): the pictures are
    // kept, a bounded number of them, until the canvas is sized again.
    captionImage: function(text) {
      var page = firePage;
      var image = page.captionImages.get(text);
      if (image !== undefined) return image;
      var drawing = page.captionDrawing;
      var context = drawing.context;
      var fitted = text;
      if (context.measureText(text).width > drawing.width) {
        var characters = Array.from(text);
        while (characters.length > 0 && context.measureText(characters.join('') + '\u2026').width > drawing.width) {
          characters.pop();
        }
        fitted = characters.join('') + '\u2026';
      }
      context.fillText(fitted, 0, drawing.baseline);
      // Leaves the drawing canvas blank for the next picture.
      image = context.canvas.transferToImageBitmap();
      if (page.captionImages.size >= 32) {
        page.captionImages.forEach(function(old) { old.close(); });
        page.captionImages.clear();
      }
      page.captionImages.set(text, image);
      return image;
    },

    // Holds the program's start until every font the page's style declares
    // (the captions' own) has loaded or failed: a caption drawn before then
    // would be drawn in another font, and stay so.
    waitForFonts: function() {
      if (typeof document === 'undefined' || !document.fonts) return;
      addRunDependency('fire-page-fonts');
      var started = function() { removeRunDependency('fire-page-fonts'); };
      Promise.all(Array.from(document.fonts, function(face) { return face.load(); })).then(started, started);
    },

    showEnded: function() {
      var status = document.getElementById('status');
      if (!status) {
        status = document.createElement('p');
        status.id = 'status';
        document.body.appendChild(status);
      }
      status.textContent = 'The program has ended.';
      status.hidden = false;
      document.body.dataset.program = 'ended';
    },
  },

  fire_page_pixel_ratio: function() {
    return window.devicePixelRatio || 1;
  },

  fire_page_open__deps: ['$firePage'],
  fire_page_open: function(caption, width, height, closeButton, dialogFrame) {
    var page = firePage;
    var ratio = window.devicePixelRatio || 1;
    var frame = document.createElement('div');
    frame.className = 'form ' + (dialogFrame ? 'dialog-frame' : 'single-border');
    frame.hidden = true;
    var bar = page.formCaptionBar(UTF8ToString(caption));
    document.title = page.captionText;
    if (closeButton) {
      var close = document.createElement('button');
      close.className = 'close-button';
      close.type = 'button';
      close.title = 'Close';
      close.setAttribute('aria-label', 'Close');
      close.textContent = '\u2715';
      close.addEventListener('click', function() { _fire_page_on_close(); });
      bar.appendChild(close);
      page.closeButton = close;
    }
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    // Whether the last press of the left button the page saw was on the
    // canvas: a press elsewhere means the canvas's press was released where
    // the page could not see it.
    var pressedOnCanvas = false;
    window.addEventListener('mousedown', function(event) {
      if (event.button === 0 && event.target !== canvas) pressedOnCanvas = false;
    }, true);
    canvas.addEventListener('mousedown', function(event) {
      if (event.button !== 0) return;
      // Keeps a double-click from selecting the page's text.
      event.preventDefault();
      pressedOnCanvas = true;
      // detail counts the presses of a multiple click: 2 is a double-click's
      // second press, 3 starts over.
      _fire_page_on_press(event.detail % 2 === 0 ? 1 : 0);
    });
    // The release counts wherever it happens; it is a click only over the
    // canvas.
    window.addEventListener('mouseup', function(event) {
      if (event.button !== 0) return;
      var box = canvas.getBoundingClientRect();
      var over = event.clientX >= box.left && event.clientX < box.right &&
                 event.clientY >= box.top && event.clientY < box.bottom;
      _fire_page_on_release(over ? 1 : 0, pressedOnCanvas ? 1 : 0);
      pressedOnCanvas = false;
    });
    canvas.addEventListener('mouseleave', function(event) {
      _fire_page_on_leave((event.buttons & 1) !== 0 ? 1 : 0);
    });
    window.addEventListener('blur', function() { _fire_page_on_focus_lost(); });
    window.addEventListener('keydown', function(event) {
      _fire_page_on_key(event.keyCode | 0);
    });
    frame.appendChild(bar);
    frame.appendChild(canvas);
    (document.getElementById('screen') || document.body).appendChild(frame);
    page.frame = frame;
    page.canvas = canvas;
    // The pictures are opaque, so the canvas needs no alpha (the browser
    // skips premultiplying it), and it may be shown without waiting for the
    // page's next paint: with nothing else changed, a new picture costs the
    // page no style, layout or paint of its own.
    page.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    // The program puts only the rows that changed; a restored context has
    // lost the rest, so the next present puts the whole picture.
    canvas.addEventListener('contextrestored', function() { page.putWhole = true; });
  },

  fire_page_show__deps: ['$firePage'],
  fire_page_show: function() {
    var page = firePage;
    if (!page.frame.hidden) return;
    page.frame.hidden = false;
    page.sizeCaption();
  },

  fire_page_set_caption__deps: ['$firePage'],
  fire_page_set_caption: function(caption) {
    var page = firePage;
    var text = UTF8ToString(caption);
    page.captionText = text;
    page.caption.setAttribute('aria-label', text);
    page.drawCaption();
    document.title = text;
  },

  fire_page_present__deps: ['$firePage'],
  fire_page_present: function(rgba, x, y, width, height) {
    var page = firePage;
    var canvas = page.canvas;
    // An ImageData over the program's memory itself, made again only when
    // the memory has grown (which replaces its buffer) or the pixels moved;
    // putImageData copies just the rectangle.
    if (page.image === null || page.imageBuffer !== HEAPU8.buffer || page.imageAddress !== rgba) {
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4);
      page.image = new ImageData(bytes, canvas.width, canvas.height);
      page.imageBuffer = HEAPU8.buffer;
      page.imageAddress = rgba;
    }
    if (page.putWhole) {
      page.putWhole = false;
      page.context.putImageData(page.image, 0, 0);
    } else {
      page.context.putImageData(page.image, 0, 0, x, y, width, height);
    }
  },

  fire_page_message_box__deps: ['$firePage'],
  fire_page_message_box: function(text, title, critical) {
    var page = firePage;
    var box = document.createElement('dialog');
    box.className = 'message-box';
    box.setAttribute('role', 'alertdialog');
    var bar = page.captionBar(UTF8ToString(title))[0];
    var body = document.createElement('div');
    body.className = 'message-body';
    if (critical) {
      var icon = document.createElement('span');
      icon.className = 'icon-stop';
      icon.setAttribute('aria-hidden', 'true');
      icon.textContent = '\u2715';
      body.appendChild(icon);
    }
    var message = document.createElement('p');
    message.className = 'message-text';
    message.textContent = UTF8ToString(text);
    body.appendChild(message);
    var buttons = document.createElement('form');
    buttons.method = 'dialog';
    var ok = document.createElement('button');
    ok.textContent = 'OK';
    buttons.appendChild(ok);
    box.appendChild(bar);
    box.appendChild(body);
    box.appendChild(buttons);
    document.body.appendChild(box);
    page.openBoxes++;
    box.addEventListener('close', function() {
      box.remove();
      page.openBoxes--;
      if (page.openBoxes === 0 && page.endPending) {
        page.endPending = false;
        page.showEnded();
      }
    });
    box.showModal();
    ok.focus();
  },

  fire_page_end__deps: ['$firePage'],
  fire_page_end: function() {
    var page = firePage;
    if (page.frame) page.frame.classList.add('ended');
    if (page.closeButton) page.closeButton.disabled = true;
    if (page.openBoxes > 0) {
      page.endPending = true;
    } else {
      page.showEnded();
    }
  },
});
