1000	Optical axis:|!P=P3|A=C[A]
1001	Invalid.
