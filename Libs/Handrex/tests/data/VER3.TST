1000	3
1001	one
1002	two
1003	three
1004	not printed
