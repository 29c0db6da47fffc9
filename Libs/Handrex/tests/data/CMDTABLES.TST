5502	_line;_l;line;l;LINEI.TST;
5617	_setzdef;_szd;setzdef;szd;SETZDEF.TST;
5620	_setpn;_pn;setpn;pn;MISSING.TST;
5621	_setpndef;_pnd;setpndef;pnd;PNX.TST;
5401	_opticalaxis;_oa;opticalaxis;oa;OPTNOFMT.TST;
5300	_zoomin;_zi;zoomin;zi;ABSENT.TST;
