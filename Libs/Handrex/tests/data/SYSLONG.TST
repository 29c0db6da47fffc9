1000	Title
1001	A label of forty-five characters, too long ok
