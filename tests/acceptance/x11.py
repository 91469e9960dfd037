"""What the acceptance tests do on the X display besides xdotool's input: close
a window as a window manager would, and read the screen's pixels."""
from Xlib import X, display, protocol


def send_delete_window(window_id):
    """Asks a window to close with WM_DELETE_WINDOW, as the close button of a
    window manager does (xdotool's windowclose destroys it instead)."""
    screen = display.Display()
    window = screen.create_resource_object("window", window_id)
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    message = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    screen.sync()
    screen.close()


def grab_rgb(left, top, width, height):
    """The screen's pixels in a rectangle, as rows of (r, g, b)."""
    screen = display.Display()
    root = screen.screen().root
    image = root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
    screen.close()
    data = image.data
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            b, g, r = data[(y * width + x) * 4:(y * width + x) * 4 + 3]
            row.append((r, g, b))
        rows.append(row)
    return rows


def write_ppm(path, rows):
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (len(rows[0]), len(rows)))
        for row in rows:
            out.write(bytes(channel for pixel in row for channel in pixel))
