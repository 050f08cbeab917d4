-- Step 3: the teacher's desk sees the lab live. Run through init.sql.
--
-- Each statement that adds answers (a lab computer's COPY, or an INSERT) tells the listeners of the
-- channel tamo_answer once, after its rows are in; PostgreSQL sends it when the transaction commits, so
-- the teacher's desk reads the new answers within moments of their reaching the server. The notification
-- carries no answer: whoever listens reads through the views its rights allow.
BEGIN;

CREATE FUNCTION tamo.notify_answer() RETURNS trigger
    LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    PERFORM pg_notify('tamo_answer', '');
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION tamo.notify_answer() FROM PUBLIC;
CREATE TRIGGER answer_notify AFTER INSERT ON tamo.answer FOR EACH STATEMENT EXECUTE FUNCTION tamo.notify_answer();

INSERT INTO tamo.migration(version) VALUES (3);
COMMIT;
