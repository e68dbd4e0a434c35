"""What the build's own caches share: the moc cache (moc-cache.py) and the
header check's cache of passed units (headercheck-cache.py).

A record is kept under a key the caller makes, with the source and build
folders written as placeholders, so that another checkout finds it. It
lists every file the step read: the content of each file of the source and
build trees, and the size and time of each system file. A record is used
only while all of these are unchanged. Records unused for 30 days are
dropped now and then.
"""
import hashlib
import marshal  # not json: its import alone costs a quarter of a cached call
import os


class Cache:
    def __init__(self, name, source, build, env=None):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        self.folder = (env and os.environ.get(env)) or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), name)

    def placeholders(self, text):
        return text.replace(self.build, "@BUILD@").replace(self.source, "@SOURCE@")

    def paths(self, text):
        return text.replace("@BUILD@", self.build).replace("@SOURCE@", self.source)

    def identity(self, path):
        """What stands for a file read: its content in the trees, else size and time."""
        try:
            if path.startswith((self.source + "/", self.build + "/")):
                with open(path, "rb") as f:
                    data = f.read()
                return hashlib.sha1(self.placeholders(data.decode("utf-8", "surrogateescape")).encode(
                    "utf-8", "surrogateescape")).hexdigest()
            st = os.stat(path)
            return "%d:%d" % (st.st_size, st.st_mtime_ns)
        except OSError:
            return None

    def key(self, *parts):
        h = hashlib.sha1()
        for part in parts:
            h.update(self.placeholders(part).encode("utf-8", "surrogateescape"))
            h.update(b"\0")
        return h.hexdigest()

    def entry(self, key):
        return os.path.join(self.folder, key[:2], key)

    def lookup(self, key):
        """The record kept under key, when every file it read is unchanged."""
        entry = self.entry(key)
        try:
            with open(entry, "rb") as f:
                record = marshal.load(f)
            if all(self.identity(self.paths(p)) == i for p, i in record["read"]):
                os.utime(entry)
                record["read"] = [self.paths(p) for p, _ in record["read"]]
                return record
        except (OSError, ValueError, EOFError, KeyError, TypeError):
            pass
        return None

    def store(self, key, read, **fields):
        """Keeps a record of the files read and the given fields; nothing when
        a file read is gone."""
        import random  # here: a hit, the common call, is faster without
        import tempfile
        listed = []
        for path in read:
            i = self.identity(path)
            if i is None:
                return
            listed.append((self.placeholders(path), i))
        entry = self.entry(key)
        try:
            os.makedirs(os.path.dirname(entry), exist_ok=True)
            fd, tmp = tempfile.mkstemp(dir=os.path.dirname(entry))
            with os.fdopen(fd, "wb") as f:
                marshal.dump(dict(fields, read=listed), f)
            os.replace(tmp, entry)
        except OSError:
            return
        if random.randrange(256) == 0:
            self.prune()

    def prune(self):
        """Drops the records nothing has used for 30 days (a hit renews one)."""
        import time
        limit = time.time() - 30 * 24 * 3600
        for folder, _, names in os.walk(self.folder):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    if os.stat(path).st_mtime < limit:
                        os.remove(path)
                except OSError:
                    pass


def read_depfile(path):
    """The files a make-style dependency file lists."""
    with open(path) as f:
        text = f.read().replace("\\\n", " ")
    _, _, deps = text.partition(": ")
    return deps.split()


def write_depfile(path, target, deps):
    with open(path, "w") as f:
        f.write("%s: %s\n" % (target, " \\\n  ".join(deps)))
