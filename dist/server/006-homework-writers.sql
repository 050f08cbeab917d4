-- Step 6: the teacher's desk makes, ends and deletes homework with the teacher's own login. Run through
-- init.sql.
--
-- A teacher writes through tamo.class_assignment only what a piece of homework is (class, game, list,
-- days, target): who made it and when stay the server's (created_by is the login, created_at its clock),
-- so an assignment cannot be passed off as another teacher's. The view's check keeps every row a teacher
-- adds or changes in a class they teach.
BEGIN;

REVOKE INSERT, UPDATE ON tamo.class_assignment FROM tamo_teacher;
GRANT INSERT (class, game, list, starts_on, ends_on, target_kind, target_count, target_accuracy),
      UPDATE (class, game, list, starts_on, ends_on, target_kind, target_count, target_accuracy)
    ON tamo.class_assignment TO tamo_teacher;

INSERT INTO tamo.migration(version) VALUES (6);
COMMIT;
