# Draws the ringing alarm clock "nao.gif": 64 x 64, eight frames, transparent background.
import math, struct, sys
W = H = 64
PAL = [(0, 0, 0), (0xf2, 0x57, 0x71), (0xff, 0xff, 0xff), (0x33, 0x33, 0x33)]
T, PINK, WHITE, DARK = 0, 1, 2, 3

def frame(angle):
    px = [T] * (W * H)
    ca, sa = math.cos(angle), math.sin(angle)
    cx, cy = 32.0, 35.0
    for y in range(H):
        for x in range(W):
            # Turn the pixel back by the shake angle about the clock's centre.
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            u, v = ca * dx + sa * dy, -sa * dx + ca * dy
            r = math.hypot(u, v)
            c = T
            # Bells on the two upper shoulders.
            for bx in (-15.0, 15.0):
                if math.hypot(u - bx, v + 20) < 8 and v < -17:
                    c = PINK
            # Feet.
            if 19 < v < 26 and 12 < abs(u) < 17 and abs(u) - 12 > (v - 19) * 0.4:
                c = PINK
            if r < 22:
                c = PINK
            if r < 17:
                c = WHITE
            # Hands: to twelve and to three.
            if abs(u) < 1.6 and -13 < v < 1:
                c = DARK
            if abs(v) < 1.6 and -1 < u < 10:
                c = DARK
            if r < 2.5:
                c = PINK
            px[y * W + x] = c
    return px

def lzw(indices, mcs):
    clear, eoi = 1 << mcs, (1 << mcs) + 1
    out, acc, nbits = bytearray(), 0, 0
    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xff)
            acc >>= 8
            nbits -= 8
    size = mcs + 1
    table = {(i,): i for i in range(clear)}
    nxt = eoi + 1
    emit(clear, size)
    w = (indices[0],)
    for k in indices[1:]:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w], size)
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            nxt = eoi + 1
            size = mcs + 1
        w = (k,)
    emit(table[w], size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xff)
    return bytes(out)

def gif(frames, delay):
    b = bytearray(b'GIF89a')
    b += struct.pack('<HHBBB', W, H, 0x80 | 0x01, 0, 0)  # global table of 4 entries
    for c in PAL:
        b += bytes(c)
    b += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'  # loop without end
    for px in frames:
        # Disposal "restore to background" and index 0 transparent: no frame shows through.
        b += b'\x21\xf9\x04' + bytes([(2 << 2) | 1]) + struct.pack('<H', delay) + b'\x00\x00'
        b += b'\x2c' + struct.pack('<HHHHB', 0, 0, W, H, 0)
        mcs = 2
        data = lzw(px, mcs)
        b.append(mcs)
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            b.append(len(chunk))
            b += chunk
        b.append(0)
    b.append(0x3b)
    return bytes(b)

angles = [0, 0.14, 0, -0.14, 0, 0.14, 0, -0.14]
open(sys.argv[1], 'wb').write(gif([frame(a) for a in angles], 13))
