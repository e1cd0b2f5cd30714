#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/seed-*: real replies, pages,
requests and voice clips of the demo server, and records of the forms the application keeps.

    python3 tests/fuzz/make_seeds.py <built demo server> [<folder of WAV files>]

The corpora are then minimised with libFuzzer's -merge=1."""
import base64, hashlib, json, os, plistlib, random, socket, struct, subprocess, sys, tempfile
import time, urllib.parse, urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
random.seed(35)


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    name = 'seed-' + hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def b64(data):
    return base64.b64encode(data).decode()


def jiami(text):
    inner = b64(text.encode())
    key = len(inner) % 10 or 11
    return b64((''.join(chr(ord(c) ^ key) for c in inner) + 'AABB').encode())


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def raw(port, request):
    with socket.create_connection(('127.0.0.1', port)) as s:
        s.sendall(request)
        s.shutdown(socket.SHUT_WR)
        out = b''
        while chunk := s.recv(65536):
            out += chunk
    return out


def get_request(path, query):
    target = '/' + path + ('?data=' + b64(query.encode()) if query is not None else '')
    return f'GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n'.encode()


def post_request(path, params):
    body = ('data=' + urllib.parse.quote(jiami(json.dumps(params)), safe='')).encode()
    return (f'POST /{path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n'
            'Content-Type: application/x-www-form-urlencoded\r\n'
            f'Content-Length: {len(body)}\r\n\r\n').encode() + body


def body_of(reply):
    head, _, body = reply.partition(b'\r\n\r\n')
    return body


def demo_seeds(server):
    data = tempfile.mkdtemp(prefix='velmora-seeds-')
    port = free_port()
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=0', QT_QPA_PLATFORM='offscreen')
    proc = subprocess.Popen([server, '--port', str(port), '--data', data], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(600):
            try:
                socket.create_connection(('127.0.0.1', port)).close()
                break
            except OSError:
                time.sleep(0.5)
        gets = [('HomePage/Information/', 'user_id=0&page=1'), ('Banner/Information', ''),
                ('Choice/Information/', 'page=1'), ('QuestionList/Information/', 'page=1'),
                ('LiveDetails/Information/', 'id=1&user_id=0'), ('Review/Information', 'id=1'),
                ('PersonalCollection/Information/', 'user_id=1&page=1'),
                ('Activity/Information', 'page=1'), ('NoSuch/Call', 'x=1'),
                ('HomePage/Information/', None)]
        posts = [('MobileLogin/Login', {'phone': '13800138000', 'password': '123456'}),
                 ('Code/SendOut', {'phone': '13800138000'}),
                 ('Collection/Up', {'user_id': '1', 'id': '1'}),
                 ('FeedBack/Information', {'user_id': '1', 'content': '好\n<div>'}),
                 ('GetWoDeQianBao/info', {'user_id': '1'}),
                 ('WoolHistory/Withdraw', {'user_id': '1', 'page': '1'}),
                 ('PersonalInformation/Information', {'user_id': '1'}),
                 ('Token/Information', {'user_id': '0', 'token': 'ab', 'is_ios': '1'})]
        requests = [get_request(p, q) for p, q in gets] + [post_request(p, d) for p, d in posts]
        for request in requests:
            reply = raw(port, request)
            body = body_of(reply)
            put('reply', bytes([random.randrange(256)]) + body)
            put('wiretext', b'\x00' + body[:2000])
            put('httpserver', b'\x00' + request)
            put('httpserver', b'\x03\x05\x11\x20' + request)
            put('byterange', struct.pack('>q', len(body)) + b'\x00bytes=0-99\x00' + reply[:400])
        # Several requests on one connection, and a chunked one.
        put('httpserver', b'\x02\x07\x31' + requests[0].replace(b'close', b'keep-alive')
            + requests[-1])
        chunked = (b'POST /FeedBack/Information HTTP/1.1\r\nHost: x\r\n'
                   b'Transfer-Encoding: chunked\r\n'
                   b'Content-Type: application/x-www-form-urlencoded\r\n\r\n')
        form = ('data=' + urllib.parse.quote(jiami('{"user_id":"1"}'), safe='')).encode()
        chunked += b'%x\r\n%s\r\n0\r\n\r\n' % (len(form), form)
        put('httpserver', b'\x01\x09' + chunked)
        # Sizes at the top of the range, and a body of one-byte chunks in many pieces.
        for length in (b'9223372036854775807', b'9223372036854775806', b'268435457'):
            put('httpserver', b'\x00POST /x HTTP/1.1\r\nContent-Length: ' + length + b'\r\n\r\n')
        put('httpserver', b'\x01\x03' + chunked.split(b'\r\n\r\n')[0] + b'\r\n\r\n'
            + b'7fffffffffffffff\r\n')
        put('httpserver', b'\x07\x01\x02\x03\x04\x05\x06\x07'
            + chunked.split(b'\r\n\r\n')[0] + b'\r\n\r\n' + b'1\r\nx\r\n' * 40
            + b'0\r\n\r\n')
        multipart = (b'POST /PersonalInformationModification/Edit HTTP/1.1\r\nHost: x\r\n'
                     b'Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: %d\r\n\r\n')
        parts = (b'--XyZ\r\nContent-Disposition: form-data; name="data"\r\n\r\n'
                 + jiami('{"user_id":"1"}').encode()
                 + b'\r\n--XyZ\r\nContent-Disposition: form-data; name="file"; filename="a.png"\r\n'
                 b'Content-Type: image/png\r\n\r\n\x89PNG\r\n--XyZ--\r\n')
        put('httpserver', b'\x00' + multipart % len(parts) + parts)
        # The consultation pages, and the covers they show.
        for vid in (1, 2, 3):
            page = body_of(raw(port, b'GET /Consultation/Page?id=%d HTTP/1.1\r\nHost: x\r\n'
                               b'Connection: close\r\n\r\n' % vid))
            put('webview', b'\x00' + page)
        media = os.path.join(data, 'media')
        names = sorted(os.listdir(media)) if os.path.isdir(media) else []
        for name in [n for n in names if n.endswith('.amr')][:6]:
            with open(os.path.join(media, name), 'rb') as f:
                put('amr', b'\x01' + f.read()[:6000])
        pngs = sorted((os.path.getsize(os.path.join(media, n)), n) for n in names
                      if n.endswith('.png'))
        for size, name in pngs[:1]:
            with open(os.path.join(media, name), 'rb') as f:
                picture = f.read()[:65535]
            put('webview', b'\x02' + struct.pack('>H', len(picture)) + picture
                + b'<h2>t</h2><img src="/media/x.png"><table><tr><td>a</td></tr></table>'
                  b'<a href="http://x/y">y</a>')
        for wav in [n for n in names if n.endswith('.wav')][:3]:
            with open(os.path.join(media, wav), 'rb') as f:
                head = f.read(3000)
            put('wav', head)
            put('amr', b'\x00' + head)
    finally:
        proc.terminate()
        proc.wait()


def wav_header(samples, rate=8000, channels=1, bits=16, fmt=16, data_size=None):
    data_size = samples if data_size is None else data_size
    fmt_chunk = struct.pack('<HHIIHH', 1, channels, rate, rate * channels * bits // 8,
                            channels * bits // 8, bits) + b'\x00' * (fmt - 16)
    return (b'RIFF' + struct.pack('<I', (4 + 8 + fmt + 8 + data_size) & 0xFFFFFFFF) + b'WAVE' + b'fmt '
            + struct.pack('<I', fmt) + fmt_chunk + b'data' + struct.pack('<I', data_size))


def local_seeds(wav_folder):
    samples = bytes(random.randrange(256) for _ in range(640))
    for head in (wav_header(640), wav_header(640, fmt=18), wav_header(640, data_size=0),
                 wav_header(640, data_size=0xFFFFFFFF), wav_header(640, channels=2),
                 wav_header(640, bits=8)):
        put('wav', head + samples)
        put('amr', b'\x00' + head + samples)
    put('wav', b'RIFF\x00\x00\x00\x00WAVELIST\x05\x00\x00\x00abcde\x00' + wav_header(8)[12:]
        + samples[:8])
    if wav_folder:
        for name in sorted(os.listdir(wav_folder))[:2]:
            with open(os.path.join(wav_folder, name), 'rb') as f:
                put('wav', f.read(2000))
    # AMR frames of each mode after the magic.
    sizes = [13, 14, 16, 18, 20, 21, 27, 32, 6]
    for mode, size in enumerate(sizes):
        frames = b''.join(bytes([mode << 3 | 4]) + bytes(random.randrange(256)
                                                        for _ in range(size - 1)) for _ in range(3))
        put('amr', b'\x01#!AMR\n' + frames)

    # Ranges as clients send them.
    for header in ('bytes=0-', 'bytes=100-199', 'bytes=-500', 'bytes=0-0', 'bytes=5-1',
                   'bytes=0-1,4-5', 'items=0-1', 'bytes=99999999999999999999-'):
        for size in (0, 1000, 2 ** 62):
            put('byterange', struct.pack('>q', size) + b'\x00' + header.encode() + b'\x00'
                + b'\x00\x00\x00\xc8ETag\x00"a"\x00')

    # Download records, the size list and the finished list, as the managers write them.
    records = [{'name': '第一集.mp4', 'url': 'http://127.0.0.1:8848/media/a.mp4',
                'totalLength': 1048576, 'receivedLength': 524288, 'state': 2,
                'data': b'\x00\x01', 'rate': 0.5, 'done': False}]
    put('plist', plistlib.dumps(records[0]))
    put('plist', plistlib.dumps({'http://127.0.0.1:8848/media/a.mp4': 1048576}))
    put('plist', plistlib.dumps(records))
    put('plist', plistlib.dumps([]))
    put('plist', plistlib.dumps({'a': [{'b': [1, 2.5, True, 'c']}]}))

    put('userdefaults', json.dumps({'vy_userid': '0', 'isFirst': 'first', 'vytoken': 'ab12',
                                    'kAllColorDict': {'red': '#f25771'},
                                    'kMaxRequestCount': 3, 'TingTong': True}, indent=4))
    put('userdefaults', '{"vy_userid": 12, "myHead": null, "vy_rmb": 1.5e300}')
    put('userdefaults', '[1,2]')

    own = {'demand_id': '12', 'title': '新消息', 'image': 'http://127.0.0.1:8848/media/c.png',
           'time': '1481000000'}
    for payload in ({'aps': {'alert': '新消息', 'zidingyi': json.dumps(own)}},
                    {'aps': {'alert': {'body': 'x'}, 'zidingyi': own}},
                    {'aps': {'alert': 'x', 'zidingyi': '{"demand_id": 5'}}, {}):
        put('push', b'\x58\x4f\x9d\x40' + json.dumps(payload, ensure_ascii=False).encode())
    put('push', b'\x00\x00\x00\x01not json')

    result = json.dumps({'resultStatus': '9000', 'memo': '', 'result': 'success=true'})
    for url in ('velmora://safepay/?' + urllib.parse.quote(result),
                'velmora://platformapi/startapp?' + urllib.parse.quote(result),
                'wx0a1b2c3d4e5f://pay/?returnKey=&ret=0',
                'wx0a1b2c3d4e5f://pay/?returnKey=&ret=-2', 'WX0A1B2C3D4E5F://oauth?code=1',
                'tencent123://share?x=1', 'velmora://safepay/?%7Bbroken'):
        put('openurl', url)

    for text in ('1481000000', '-62135596800', '9999999999999', '  +0012abc', 'a@b.cn',
                 '13800138000', 'ABCDEF0123\x000123456789', '😀 line\nbreak\ttab', '',
                 jiami('{"user_id":"1","page":"2"}'), b64('user_id=0&page=1'.encode())):
        put('wiretext', b'\x00' + text.encode())
    put('wiretext', b'\x01' + struct.pack('<d', 1.7e308))
    put('wiretext', b'\x02' + struct.pack('>q', -2 ** 63))

    # Framing the grammar refuses beside what it allows, a head past its bound in one piece,
    # and bodies of more fields than are read.
    for framing in (b'Content-Length: +5', b'Content-Length: 5\r\nContent-Length: 3',
                    b'Content-Length: 5\r\nContent-Length: 5', b'Content-Length : 5',
                    b'Content-Length: 5\r\nTransfer-Encoding: chunked'):
        put('httpserver', b'\x00POST /x HTTP/1.1\r\n' + framing + b'\r\n\r\nabcde')
    for size in (b'+5', b'0x5', b'5;x=y', b'5 ;x'):
        put('httpserver', b'\x01\x05POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n' + size
            + b'\r\nabcde\r\n0\r\n\r\n')
    put('httpserver', b'\x00GET / HTTP/1.1\r\nX-Pad: ' + b'p' * 70000 + b'\r\n\r\n')
    form = b'a&' * 1001
    put('httpserver', b'\x00POST /x HTTP/1.1\r\nContent-Length: %d\r\n\r\n%s' % (len(form), form))
    data = urllib.parse.quote(jiami('{' + ','.join('"k%d":0' % i for i in range(1001)) + '}'),
                              safe='').encode()
    put('httpserver', b'\x00POST /x HTTP/1.1\r\nContent-Length: %d\r\n\r\ndata=%s'
        % (len(data) + 5, data))

    put('webview', b'\x00<h1>Title</h1><p>text <b>bold</b> <a href="#x">x</a></p>'
        b'<table border=1><tr><th>a</th><td rowspan=2>b</td></tr></table><a name="x"></a>')
    put('webview', b'\x01plain <text> & more')


if __name__ == '__main__':
    if len(sys.argv) > 1:
        demo_seeds(sys.argv[1])
    local_seeds(sys.argv[2] if len(sys.argv) > 2 else None)
