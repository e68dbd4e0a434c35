try { null.x; } catch (e) { var m = e instanceof TypeError; }
try { throw new RangeError("r"); } catch (e) { m = e.name; } finally { m += "!"; }
undefinedFunction();
