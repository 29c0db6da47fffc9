1000	First point:|!P=P3
1001	Second point:|!P=P3|I=C[I]
1002	Invalid.
