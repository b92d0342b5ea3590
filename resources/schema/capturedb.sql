-- The capture list: cards exported from a group, one row per card holder.
create table usercard (
  fsCardID      text not null primary key collate nocase check (length(fsCardID) <= 40),
  fsName        text collate nocase check (length(fsName) <= 200),
  fsMobile      text collate nocase check (length(fsMobile) <= 30),
  fsSideOneData text,
  fsSideTwoData text,
  fsSigninTime  real,
  fsUserno      integer,
  fsPrize       integer
);
create index usercard_fsMobile on usercard (fsMobile);
-- fsUserno numbers the rows as they are added.
create trigger usercard_userno after insert on usercard when new.fsUserno is null
begin
  update usercard set fsUserno = new.rowid where rowid = new.rowid;
end;

create table tbcomuser (
  ID        integer primary key autoincrement,
  fsComname text collate nocase check (length(fsComname) <= 255),
  fsEmail   text collate nocase check (length(fsEmail) <= 255),
  fsUseraid text collate nocase check (length(fsUseraid) <= 255)
);
create index tbcomuser_fsUseraid on tbcomuser (fsUseraid);
