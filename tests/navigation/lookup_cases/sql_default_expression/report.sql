-- totals per customer
select customer, sum(amount) as totals
from orders
group by customer;
