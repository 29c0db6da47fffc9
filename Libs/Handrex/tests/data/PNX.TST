1000	Solid <%s>:|!P=C[P]|N=C[N]|X=C[X]|A=
1001	Invalid.
1002	positive
1003	negative
