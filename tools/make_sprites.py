#!/usr/bin/env python3
"""Writes the game's sprites as PNG files under assets/sprites/: the leaderboard's
flags (plain stripes, crosses and discs for the country codes of
assets/leaderboard/LeaderBoardConfig.json) and its row backgrounds. Pure
standard library and fully deterministic: running it again writes the same bytes.

    python3 tools/make_sprites.py [--out assets/sprites]
"""
import argparse
import os
import struct
import zlib

FLAG_W, FLAG_H = 60, 40
ROW_W, ROW_H = 344, 44


def hex_rgb(h):
    h = h.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def rect(self, x0, y0, x1, y1, colour):
        c = hex_rgb(colour) if isinstance(colour, str) else colour
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.px[y * self.w + x] = list(c)

    def disc(self, cx, cy, r, colour, half=None):
        c = hex_rgb(colour)
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                if dx * dx + dy * dy > r * r:
                    continue
                if half == 'top' and dy > 0:
                    continue
                if half == 'bottom' and dy <= 0:
                    continue
                self.px[y * self.w + x] = list(c)

    def diamond(self, cx, cy, rx, ry, colour):
        c = hex_rgb(colour)
        for y in range(self.h):
            for x in range(self.w):
                if abs(x + 0.5 - cx) / rx + abs(y + 0.5 - cy) / ry <= 1.0:
                    self.px[y * self.w + x] = list(c)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)  # no filter
            for x in range(self.w):
                raw.extend(self.px[y * self.w + x])

        def chunk(tag, data):
            body = tag + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
                chunk(b'IEND', b''))


def horizontal(*colours, weights=None):
    weights = weights or [1] * len(colours)
    c = Canvas(FLAG_W, FLAG_H)
    total, y = sum(weights), 0.0
    for colour, weight in zip(colours, weights):
        step = FLAG_H * weight / total
        c.rect(0, round(y), FLAG_W, round(y + step), colour)
        y += step
    return c


def vertical(*colours, weights=None):
    weights = weights or [1] * len(colours)
    c = Canvas(FLAG_W, FLAG_H)
    total, x = sum(weights), 0.0
    for colour, weight in zip(colours, weights):
        step = FLAG_W * weight / total
        c.rect(round(x), 0, round(x + step), FLAG_H, colour)
        x += step
    return c


def nordic(field, cross, inner=None):
    c = Canvas(FLAG_W, FLAG_H, hex_rgb(field))
    c.rect(16, 0, 26, FLAG_H, cross)
    c.rect(0, 15, FLAG_W, 25, cross)
    if inner:
        c.rect(19, 0, 23, FLAG_H, inner)
        c.rect(0, 18, FLAG_W, 22, inner)
    return c


def flags():
    out = {}
    us = horizontal(*(['#b22234', '#ffffff'] * 6 + ['#b22234']))
    us.rect(0, 0, 26, 22, '#3c3b6e')
    out['us'] = us
    gb = Canvas(FLAG_W, FLAG_H, hex_rgb('#012169'))
    gb.rect(24, 0, 36, FLAG_H, '#ffffff')
    gb.rect(0, 14, FLAG_W, 26, '#ffffff')
    gb.rect(27, 0, 33, FLAG_H, '#c8102e')
    gb.rect(0, 17, FLAG_W, 23, '#c8102e')
    out['gb'] = gb
    out['de'] = horizontal('#000000', '#dd0000', '#ffce00')
    out['fr'] = vertical('#0055a4', '#ffffff', '#ef4135')
    out['es'] = horizontal('#aa151b', '#f1bf00', '#aa151b', weights=[1, 2, 1])
    out['it'] = vertical('#009246', '#ffffff', '#ce2b37')
    br = Canvas(FLAG_W, FLAG_H, hex_rgb('#009c3b'))
    br.diamond(30, 20, 25, 16, '#ffdf00')
    br.disc(30, 20, 9, '#002776')
    out['br'] = br
    ca = vertical('#d52b1e', '#ffffff', '#d52b1e', weights=[1, 2, 1])
    ca.rect(24, 12, 36, 28, '#d52b1e')
    out['ca'] = ca
    mx = vertical('#006847', '#ffffff', '#ce1126')
    mx.disc(30, 20, 5, '#8c5a2b')
    out['mx'] = mx
    jp = Canvas(FLAG_W, FLAG_H, hex_rgb('#ffffff'))
    jp.disc(30, 20, 12, '#bc002d')
    out['jp'] = jp
    kr = Canvas(FLAG_W, FLAG_H, hex_rgb('#ffffff'))
    kr.disc(30, 20, 11, '#cd2e3a', half='top')
    kr.disc(30, 20, 11, '#0047a0', half='bottom')
    out['kr'] = kr
    india = horizontal('#ff9933', '#ffffff', '#138808')
    india.disc(30, 20, 5, '#000080')
    out['in'] = india
    out['pl'] = horizontal('#ffffff', '#dc143c')
    out['nl'] = horizontal('#ae1c28', '#ffffff', '#21468b')
    out['se'] = nordic('#006aa7', '#fecc00')
    tr = Canvas(FLAG_W, FLAG_H, hex_rgb('#e30a17'))
    tr.disc(24, 20, 11, '#ffffff')
    tr.disc(27, 20, 9, '#e30a17')
    tr.disc(40, 20, 4, '#ffffff')
    out['tr'] = tr
    au = Canvas(FLAG_W, FLAG_H, hex_rgb('#012169'))
    au.rect(0, 8, 30, 12, '#ffffff')
    au.rect(13, 0, 17, 20, '#ffffff')
    au.rect(0, 9, 30, 11, '#e4002b')
    au.rect(14, 0, 16, 20, '#e4002b')
    au.disc(15, 31, 4, '#ffffff')
    au.disc(44, 14, 3, '#ffffff')
    au.disc(48, 28, 3, '#ffffff')
    out['au'] = au
    ar = horizontal('#74acdf', '#ffffff', '#74acdf')
    ar.disc(30, 20, 5, '#f6b40e')
    out['ar'] = ar
    pt = vertical('#046a38', '#da291c', weights=[2, 3])
    pt.disc(24, 20, 8, '#ffe900')
    out['pt'] = pt
    out['no'] = nordic('#ba0c2f', '#ffffff', '#00205b')
    return out


def row(fill, edge):
    """A rounded row card (the rows' shape, so its corners scale evenly): `fill` inside a 2-pixel `edge`, transparent corners."""
    c = Canvas(ROW_W, ROW_H)
    radius, border = 10, 2
    fill_c, edge_c = hex_rgb(fill), hex_rgb(edge)
    for y in range(ROW_H):
        for x in range(ROW_W):
            # Distance outside the rounded rectangle's inner corner box.
            dx = max(radius - (x + 0.5), 0, (x + 0.5) - (ROW_W - radius))
            dy = max(radius - (y + 0.5), 0, (y + 0.5) - (ROW_H - radius))
            d = (dx * dx + dy * dy) ** 0.5
            if d > radius:
                continue
            edge_here = d > radius - border or x < border or x >= ROW_W - border or y < border or y >= ROW_H - border
            c.px[y * ROW_W + x] = list(edge_c if edge_here else fill_c)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.join(root, 'assets', 'sprites'))
    args = parser.parse_args()
    os.makedirs(os.path.join(args.out, 'flags'), exist_ok=True)
    written = []
    for code, canvas in sorted(flags().items()):
        written.append((os.path.join('flags', code + '.png'), canvas))
    # Light cards so the rows' dark labels read on both: the player's warm, the bots' cool.
    written.append(('leaderboard_row_player.png', row('#ffd75e', '#f29e1f')))
    written.append(('leaderboard_row_bot.png', row('#eef2f8', '#b9c4d6')))
    for name, canvas in written:
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(canvas.png())
    print('wrote {} sprites to {}'.format(len(written), args.out))


if __name__ == '__main__':
    main()
