select sax from s;
select s.x from s;
