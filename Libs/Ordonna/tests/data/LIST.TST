# A command message list for the handler tests.
1000	First point:|!P=P2|X=C[Exit]
1001	Hello from the list
