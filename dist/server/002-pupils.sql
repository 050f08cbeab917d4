-- Step 2: each pupil signs in as themselves; the server checks who writes and bounds what anyone can do.
-- Run through init.sql.
--
-- Roles after this step (all group roles without login; tamo-admin makes and grants the login roles):
-- tamo_pupil:  a pupil's own login role (named as their login on the lab computers, made by
--              "tamo-admin roster"). It adds answers whose account is its own login only (an answer
--              claiming another account is refused), reads back its own answers through tamo.my_answer,
--              and nothing else.
-- tamo_lab:    the shared lab role of a school that wants no per-pupil set-up (a member of tamo_pupil).
--              It may add answers for any account, but the server marks them as not verified.
-- tamo_teacher: reads the answers and the roster of the classes it teaches (tamo.teaches, set with
--              "tamo-admin teacher"), through tamo.class_answer and tamo.class_pupil.
-- tamo_head:   reads every class (a head teacher, the technician's report). Every teacher login made
--              before this step read every answer; such logins are made members of tamo_head, so that an
--              upgrade takes nobody's report away.
--
-- Row triggers, not row-level security, guard the writes: the lab computers add answers with COPY, which
-- PostgreSQL refuses on a table with row-level security; reading goes through views instead.
BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tamo_lab') THEN
        CREATE ROLE tamo_lab NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tamo_head') THEN
        CREATE ROLE tamo_head NOLOGIN;
    END IF;
END
$$;
GRANT tamo_pupil TO tamo_lab;
GRANT tamo_teacher TO tamo_head;

-- Until now every login in tamo_pupil was the shared lab role, and every teacher read every answer.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT m.rolname, g.rolname AS grp
             FROM pg_auth_members am
             JOIN pg_roles m ON m.oid = am.member
             JOIN pg_roles g ON g.oid = am.roleid
             WHERE g.rolname IN ('tamo_pupil', 'tamo_teacher') AND m.rolcanlogin LOOP
        IF r.grp = 'tamo_pupil' THEN
            EXECUTE format('GRANT tamo_lab TO %I', r.rolname);
        ELSE
            EXECUTE format('GRANT tamo_head TO %I', r.rolname);
        END IF;
    END LOOP;
END
$$;

-- The school's roster: classes, and each pupil's login in one class.
CREATE TABLE tamo.class(
    name text PRIMARY KEY CHECK (length(name) BETWEEN 1 AND 32)
);
CREATE TABLE tamo.pupil(
    account text PRIMARY KEY CHECK (octet_length(account) BETWEEN 1 AND 63),
    class text NOT NULL REFERENCES tamo.class ON UPDATE CASCADE,
    number integer CHECK (number BETWEEN 0 AND 999),
    name text NOT NULL DEFAULT '' CHECK (length(name) <= 100),
    in_roster boolean NOT NULL DEFAULT true,  -- false: missing from the last roster imported, kept
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE tamo.teaches(
    teacher text NOT NULL CHECK (octet_length(teacher) BETWEEN 1 AND 63),
    class text NOT NULL REFERENCES tamo.class ON UPDATE CASCADE ON DELETE CASCADE,
    PRIMARY KEY (teacher, class)
);

-- Whether an answer came from the pupil's own login (true) or from the shared lab role (false).
ALTER TABLE tamo.answer ADD COLUMN verified boolean NOT NULL DEFAULT false;

-- Bounds on every text and number a computer sends. NOT VALID: rows already stored are kept as they are;
-- every new row is checked.
ALTER TABLE tamo.answer
    ADD CONSTRAINT answer_account_size CHECK (octet_length(account) BETWEEN 1 AND 63) NOT VALID,
    ADD CONSTRAINT answer_name_size CHECK (length(name) <= 100) NOT VALID,
    ADD CONSTRAINT answer_host_size CHECK (length(host) <= 255) NOT VALID,
    ADD CONSTRAINT answer_package_size CHECK (length(package) <= 1024) NOT VALID,
    ADD CONSTRAINT answer_entry_size CHECK (length(entry) <= 1000) NOT VALID,
    ADD CONSTRAINT answer_wrong_size CHECK (length(wrong) <= 4000) NOT VALID,
    ADD CONSTRAINT answer_mode_size CHECK (length(mode) <= 32) NOT VALID,
    ADD CONSTRAINT answer_seconds_bound CHECK (seconds <= 86400) NOT VALID,
    ADD CONSTRAINT answer_chars_bound CHECK (chars <= 100000) NOT VALID;

-- Who wrote the answer, checked by the server. A pupil's own login may only add answers of its own
-- account (check_violation otherwise, which the lab computer keeps as a refused answer); the lab role
-- may add any account's, not verified; the database's owner and superusers load what they are given.
-- An answer dated more than a day after the server's clock (a lab computer's clock far ahead, or a
-- pupil's doing) is kept, with the server's time in place of the claimed one.
CREATE FUNCTION tamo.check_answer() RETURNS trigger
    LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    writer name := session_user;
BEGIN
    NEW.received_at := now();
    IF NEW.answered_at > now() + interval '1 day' THEN
        NEW.answered_at := now();
    END IF;
    IF EXISTS (SELECT FROM pg_roles WHERE rolname = writer AND rolsuper)
       OR NOT pg_has_role(writer, 'tamo_pupil', 'MEMBER') THEN
        RETURN NEW;
    END IF;
    IF pg_has_role(writer, 'tamo_lab', 'MEMBER') THEN
        NEW.verified := false;
        RETURN NEW;
    END IF;
    IF NEW.account IS DISTINCT FROM writer::text THEN
        RAISE EXCEPTION 'the answer''s account "%" is not the login "%"', left(NEW.account, 63), writer
            USING ERRCODE = 'check_violation';
    END IF;
    NEW.verified := true;
    RETURN NEW;
END
$$;
CREATE TRIGGER answer_writer BEFORE INSERT ON tamo.answer FOR EACH ROW EXECUTE FUNCTION tamo.check_answer();
-- A pupil reads back their own answers (for the record that follows them from seat to seat). The view
-- runs with its owner's rights; security_barrier keeps a pupil's own functions from seeing other rows.
CREATE VIEW tamo.my_answer WITH (security_barrier) AS
    SELECT uid, account, name, host, package, game, entry, answered_at, received_at, correct, seconds, chars,
           wrong, mode, hints
    FROM tamo.answer
    WHERE account = session_user::text AND NOT pg_has_role(session_user, 'tamo_lab', 'MEMBER');
CREATE INDEX answer_received ON tamo.answer(account, received_at);

-- Whether the login reading may see the answers and roster of a class.
CREATE FUNCTION tamo.reads_class(class text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT pg_has_role(session_user, 'tamo_head', 'MEMBER')
        OR EXISTS (SELECT FROM tamo.teaches t WHERE t.teacher = session_user::text AND t.class = $1)
$$;
REVOKE ALL ON FUNCTION tamo.reads_class(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION tamo.reads_class(text) TO tamo_teacher;

-- The answers a teacher may read: those of the classes they teach (every answer for tamo_head, including
-- those of logins in no class).
CREATE VIEW tamo.class_answer WITH (security_barrier) AS
    SELECT a.uid, a.account, a.name, a.host, a.package, a.game, a.entry, a.answered_at, a.received_at, a.correct,
           a.seconds, a.chars, a.wrong, a.mode, a.hints, a.verified, p.class, p.number
    FROM tamo.answer a
    LEFT JOIN tamo.pupil p ON p.account = a.account
    WHERE pg_has_role(session_user, 'tamo_head', 'MEMBER') OR (p.class IS NOT NULL AND tamo.reads_class(p.class));
CREATE VIEW tamo.class_pupil WITH (security_barrier) AS
    SELECT p.account, p.class, p.number, p.name, p.in_roster FROM tamo.pupil p WHERE tamo.reads_class(p.class);

REVOKE ALL ON tamo.class, tamo.pupil, tamo.teaches FROM PUBLIC;
REVOKE SELECT ON tamo.answer FROM tamo_teacher;
GRANT SELECT ON tamo.answer TO tamo_head;
GRANT SELECT ON tamo.my_answer TO tamo_pupil;
GRANT SELECT ON tamo.class_answer, tamo.class_pupil TO tamo_teacher;
REVOKE ALL ON FUNCTION tamo.check_answer() FROM PUBLIC;

-- No one but the owner makes temporary tables in this database (a pupil filling the server's disk).
DO $$
BEGIN
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
END
$$;
-- A pupil does not see the other computers' sessions (their logins, addresses and queries). Only a
-- superuser may change these catalogue rights; run by the database's owner alone, the step goes without,
-- and the README says what the technician then runs once.
DO $$
BEGIN
    IF EXISTS (SELECT FROM pg_roles WHERE rolname = current_user AND rolsuper) THEN
        REVOKE SELECT ON pg_catalog.pg_stat_activity FROM PUBLIC;
        REVOKE EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer) FROM PUBLIC;
        GRANT SELECT ON pg_catalog.pg_stat_activity TO tamo_teacher;
    END IF;
END
$$;

INSERT INTO tamo.migration(version) VALUES (2);
COMMIT;
