"""Writes the animated GIFs of the animation end-to-end test, with Pillow.
    animations.py FOLDER

a.gif  640 x 480, red, green and blue at 200 ms a frame, for ever; in every
       frame a transparent 40 x 40 square with its corner at (20, 20).
b.gif  640 x 480, cyan, magenta and yellow at 200 ms a frame, once: it holds
       yellow.
c.gif  640 x 480, orange, purple and white at 200 ms a frame, for ever, but
       cut short in the white frame.
"""
import sys

from PIL import Image


def frames(colours, hole):
    result = []
    for colour in colours:
        # A palette picture: index 0 the colour, index 1 transparent.
        frame = Image.new("P", (640, 480), 0)
        frame.putpalette(list(colour) + [0, 0, 0] * 255)
        if hole:
            frame.paste(1, (20, 20, 60, 60))
        result.append(frame)
    return result


def save(path, colours, hole=False, **options):
    first, *rest = frames(colours, hole)
    if hole:
        options.update(transparency=1, disposal=2)
    first.save(path, save_all=True, append_images=rest, duration=200, optimize=False, **options)


def main():
    folder = sys.argv[1]
    save(f"{folder}/a.gif", [(255, 0, 0), (0, 255, 0), (0, 0, 255)], hole=True, loop=0)
    save(f"{folder}/b.gif", [(0, 255, 255), (255, 0, 255), (255, 255, 0)])
    save(f"{folder}/c.gif", [(255, 128, 0), (128, 0, 255), (255, 255, 255)], loop=0)
    with open(f"{folder}/c.gif", "rb") as whole:
        data = whole.read()
    # The third frame's graphic control extension, then half of what follows.
    third = data.find(b"\x21\xf9\x04", data.find(b"\x21\xf9\x04", data.find(b"\x21\xf9\x04") + 1) + 1)
    if third < 0:
        sys.exit("c.gif has fewer than three frames")
    with open(f"{folder}/c.gif", "wb") as cut:
        cut.write(data[: third + (len(data) - third) // 2])


if __name__ == "__main__":
    main()
