var a = [3, 1, 2]; a.push(4); a.sort(); a.reverse(); var j = a.join("-");
var s = "Hello, world".toUpperCase().substring(2, 8).split(",");
var o = {x: 1, y: "two"}; for (var k in o) j += k; var d = new Date(0); j += d.getTime();
j += Math.max(1, 2) + Number("12.5") + parseInt("ff", 16) + String(true) + isNaN(0 / 0);
