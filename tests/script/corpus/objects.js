// Properties, nesting, methods and this, constructors and prototypes, delete.
var o = {name: 'box', size: 3, 'quoted key': 1, 7: 'seven'};
print(o.name, o.size, o['quoted key'], o[7], o['7']);
o.size = o.size + 1;
o.color = 'red';
print(o.size, o.color, typeof o.missing);
var nested = {inner: {value: 42, deeper: {word: 'deep'}}};
print(nested.inner.value, nested.inner.deeper.word);
nested.inner.deeper.word += 'er';
print(nested['inner']['deeper']['word']);
var counter = {count: 0, bump: function (by) { this.count += by; return this.count; }};
counter.bump(2);
print(counter.bump(3), counter.count);
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.sum = function () { return this.x + this.y; };
Point.prototype.kind = 'point';
var p = new Point(3, 4);
var q = new Point(10, 20);
print(p.sum(), q.sum(), p.kind, q.kind);
q.kind = 'own';
print(p.kind, q.kind);
delete q.kind;
print(q.kind);
var d = {a: 1, b: 2};
delete d.a;
print(typeof d.a, d.b);
var key = 'dyn';
var t = {};
t[key + 1] = 'one';
t[key + 2] = 'two';
print(t.dyn1, t['dyn2']);
function Animal(sound) { this.sound = sound; }
Animal.prototype.speak = function (times) {
    var out = '';
    for (var i = 0; i < times; i++) out += this.sound;
    return out;
};
var dog = new Animal('woof');
print(dog.speak(2));
var m = {n: 1};
m.n++;
++m.n;
m['n'] += 10;
print(m.n);
