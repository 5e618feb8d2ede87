' expect error: Unknown function Foo at 2:8
Nadc = Foo(Rt)
