"""Writes the pictures of the animation benchmark, with Pillow:
    animation_pictures.py FOLDER

anim.gif   1024 x 768, 300 frames at 40 ms (25 a second), looping for ever:
           gradients sliding across each other and five discs moving, in 256
           colours, each frame whole.
still.gif  the first frame alone, a still picture.
"""
import sys

from PIL import Image, ImageChops, ImageDraw

WIDTH, HEIGHT, FRAMES = 1024, 768, 300


def frames():
    across = Image.linear_gradient("L").rotate(90).resize((WIDTH, HEIGHT))
    rings = Image.radial_gradient("L").resize((WIDTH, HEIGHT))
    palette = []
    for i in range(256):
        palette += [i, (i * 3) % 256, 255 - i]
    for n in range(FRAMES):
        grey = ImageChops.add_modulo(ImageChops.offset(across, n * 7, 0),
                                     ImageChops.offset(rings, n * 3, n * 2))
        draw = ImageDraw.Draw(grey)
        for k in range(5):
            x = (n * (k + 2) * 5 + k * 200) % WIDTH
            y = (n * (k + 1) * 3 + k * 150) % HEIGHT
            draw.ellipse((x - 40, y - 40, x + 40, y + 40), fill=(k * 50 + 25) % 256)
        frame = Image.frombytes("P", grey.size, grey.tobytes())
        frame.putpalette(palette)
        yield frame


def main():
    folder = sys.argv[1]
    sequence = frames()
    first = next(sequence)
    first.save(f"{folder}/still.gif")
    first.save(f"{folder}/anim.gif", save_all=True, append_images=list(sequence), duration=40,
               loop=0, optimize=False, disposal=1)


if __name__ == "__main__":
    main()
