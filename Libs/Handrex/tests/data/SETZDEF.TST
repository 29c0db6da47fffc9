1000	Default Z <%s>:|!P=P3|A=C[A]|X=|Z=F
1001	Invalid.
