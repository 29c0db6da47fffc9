1000	Trace:|!P=P3|C=C[C]|E=C[E]|O=C[O]
1001	Invalid.
