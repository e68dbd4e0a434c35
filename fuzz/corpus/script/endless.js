for (;;) { var x = [1, 2, 3].concat([4]); }
