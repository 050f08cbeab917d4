-- Step 5: homework. A teacher (or the technician, with "tamo-admin assign") gives a class a list of a
-- game (a poem of game 5) to practise between two dates, with a target. Run through init.sql.
--
-- tamo.assignment: one assignment. target_kind 'entries': every entry of the list answered right
--                  target_count times; 'rounds': target_count rounds of the list, each at least
--                  target_accuracy per cent right.
-- tamo.my_assignment:    what a pupil's own login reads: the assignments of the pupil's class.
-- tamo.class_assignment: what a teacher reads and changes: the assignments of the classes they teach
--                        (every class for tamo_head); a row for another class is refused.
BEGIN;

CREATE TABLE tamo.assignment(
    id bigserial PRIMARY KEY,
    class text NOT NULL REFERENCES tamo.class ON UPDATE CASCADE ON DELETE CASCADE,
    game smallint NOT NULL CHECK (game BETWEEN 2 AND 5),
    list text NOT NULL CHECK (length(list) BETWEEN 1 AND 40),
    starts_on date NOT NULL,
    ends_on date NOT NULL,
    target_kind text NOT NULL DEFAULT 'entries' CHECK (target_kind IN ('entries', 'rounds')),
    target_count integer NOT NULL DEFAULT 1 CHECK (target_count BETWEEN 1 AND 100),
    target_accuracy integer NOT NULL DEFAULT 0 CHECK (target_accuracy BETWEEN 0 AND 100),
    created_by text NOT NULL DEFAULT session_user::text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CHECK (ends_on >= starts_on)
);
CREATE INDEX assignment_class ON tamo.assignment(class, ends_on);

CREATE VIEW tamo.my_assignment WITH (security_barrier) AS
    SELECT a.id, a.class, a.game, a.list, a.starts_on, a.ends_on, a.target_kind, a.target_count, a.target_accuracy
    FROM tamo.assignment a
    JOIN tamo.pupil p ON p.class = a.class
    WHERE p.account = session_user::text AND NOT pg_has_role(session_user, 'tamo_lab', 'MEMBER');

CREATE VIEW tamo.class_assignment WITH (security_barrier) AS
    SELECT id, class, game, list, starts_on, ends_on, target_kind, target_count, target_accuracy, created_by,
           created_at
    FROM tamo.assignment
    WHERE tamo.reads_class(class)
    WITH CHECK OPTION;

REVOKE ALL ON tamo.assignment FROM PUBLIC;
GRANT SELECT ON tamo.my_assignment TO tamo_pupil;
GRANT SELECT, INSERT, UPDATE, DELETE ON tamo.class_assignment TO tamo_teacher;
GRANT USAGE ON SEQUENCE tamo.assignment_id_seq TO tamo_teacher;

INSERT INTO tamo.migration(version) VALUES (5);
COMMIT;
