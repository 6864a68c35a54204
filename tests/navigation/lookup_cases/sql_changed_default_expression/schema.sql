-- orders are kept per customer
create table orders (id int, customer int);
select * from orders;
