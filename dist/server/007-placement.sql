-- Step 7: a pupil's lesson on the path of games 2 and 3, when a teacher moves them to one. Run through
-- init.sql.
--
-- tamo.placement:       one row per pupil and game: the lesson (its name in the package's path and its
--                       place there, from 1) the pupil goes on from, since placed_at.
-- tamo.my_placement:    what a pupil's own login reads: their own rows.
-- tamo.class_placement: what a teacher reads and changes: the rows of the pupils of the classes they
--                       teach (every class for tamo_head); a row of another class's pupil is refused.
BEGIN;

CREATE TABLE tamo.placement(
    account text NOT NULL REFERENCES tamo.pupil ON UPDATE CASCADE ON DELETE CASCADE,
    game smallint NOT NULL CHECK (game IN (2, 3)),
    lesson text NOT NULL CHECK (length(lesson) BETWEEN 1 AND 80),
    number integer NOT NULL CHECK (number BETWEEN 1 AND 1000),
    placed_at timestamptz NOT NULL DEFAULT now(),
    placed_by text NOT NULL DEFAULT session_user::text,
    PRIMARY KEY (account, game)
);

CREATE VIEW tamo.my_placement WITH (security_barrier) AS
    SELECT account, game, lesson, number, placed_at
    FROM tamo.placement
    WHERE account = session_user::text AND NOT pg_has_role(session_user, 'tamo_lab', 'MEMBER');

-- The pupil's class is looked up for each row, so the view stays one table that takes writes.
CREATE VIEW tamo.class_placement WITH (security_barrier) AS
    SELECT account, game, lesson, number, placed_at, placed_by
    FROM tamo.placement pl
    WHERE tamo.reads_class((SELECT p.class FROM tamo.pupil p WHERE p.account = pl.account))
    WITH CHECK OPTION;

-- The time and the teacher of a move are the server's, whatever a teacher's statement says.
CREATE FUNCTION tamo.stamp_placement() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    NEW.placed_at := now();
    NEW.placed_by := session_user::text;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION tamo.stamp_placement() FROM PUBLIC;
CREATE TRIGGER placement_stamp BEFORE INSERT OR UPDATE ON tamo.placement
    FOR EACH ROW EXECUTE FUNCTION tamo.stamp_placement();

REVOKE ALL ON tamo.placement FROM PUBLIC;
GRANT SELECT ON tamo.my_placement TO tamo_pupil;
GRANT SELECT, INSERT, UPDATE, DELETE ON tamo.class_placement TO tamo_teacher;

INSERT INTO tamo.migration(version) VALUES (7);
COMMIT;
