1000	First point:|!P=P3|I=C[I]|L=C[L]|R=C[R]
1001	First point:|!P=P3|I=C[I]|L=C[L]|R=C[R]
1002	Second point:|!P=P3|I=C[I]|L=C[L]|R=C[R]
1003	Second point:|!P=P3|I=C[I]|L=C[L]|R=C[R]
1004	Invalid.
